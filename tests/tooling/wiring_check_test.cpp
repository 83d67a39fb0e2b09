/*
 * Checks the code-level cable rules, first on small hand-made cases and then on the wiring that
 * ships. A code such as C01 or P14 is turned by profile_of into a profile of pin roles and busy
 * pins, and check_cable judges a left profile, a right profile and the nets between them. The
 * verdict and the names of the broken rules are compared with a table in the test or with the
 * exceptions file. The tests of the shipped diagrams walk the table entries, so a diagram is
 * judged once for each pair of codes sent to it.
 */
#include "tooling/wiring_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <sstream>

#include "domain/classifier.h"
#include "domain/hookup_tables.h"
#include "domain/port_fixture.h"
#include "support/shipped_data.h"
#include "support/test_support.h"

namespace harnex {
namespace {

using testing::nets_of;

// The set drops repeats and sorts, so two "undriven" breaks and one "busy-partial" give
// "busy-partial,undriven". Expected rule lists, here and in the exceptions file, must therefore be
// in alphabetical order, with commas and no blanks. A check without breaks gives an empty string.
std::string rules_broken(const cable_check& check) {
    std::set<std::string> names;
    for (const rule_break& b : check.breaks) names.insert(rule_name(b.rule));
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : ",") + name;
    return text;
}

// A pin the code fixes gets a firm role: T makes it an input, F an output, blank unused. A pin
// left open gets a "maybe" role that depends on the kind of device: pin 6 is maybe_input on C04
// but maybe_output on the DCE-like C10.
TEST(wiring_check_test, roles_of_the_pins) {
    struct fact {
        const char* code;
        int pin;
        pin_role role;
    } facts[] = {
        {"C04", 20, pin_role::input},       // fixed T
        {"C04", 4, pin_role::output},       // fixed F
        {"C04", 6, pin_role::maybe_input},  // open: a standard DTE input
        {"C08", 5, pin_role::unused},       // fixed blank
        {"C11", 5, pin_role::maybe_input},  // "not blank"
        {"C09", 11, pin_role::unused},      // 11 or 19: neither fixed, not on a computer port
        {"C12", 5, pin_role::unused},
        {"C10", 6, pin_role::maybe_output},  // open on a DCE-like side
        {"C15", 6, pin_role::maybe_input},   // never F: it cannot drive
        {"C16", 1, pin_role::input},         // the code fixes its pins 1 and 7 as signals
        {"C16", 7, pin_role::output},
        {"C06", 4, pin_role::maybe_output},  // never T: nothing reads it
        {"C06", 20, pin_role::maybe_output},
        {"C10", 20, pin_role::maybe_output},
        {"C13", 4, pin_role::maybe_output},
        {"C13", 20, pin_role::maybe_output},
        {"C15", 20, pin_role::maybe_output},
        {"C02", 8, pin_role::maybe_output},
        {"C14", 8, pin_role::maybe_output},
        {"P04", 5, pin_role::maybe_output},
        {"P04", 6, pin_role::maybe_output},
        {"P04", 8, pin_role::maybe_output},
        {"C01", 7, pin_role::ground},
        {"C16", 3, pin_role::data},
        {"P08", 4, pin_role::output},        // flow 20 with pin 4 not F is P11
        {"P06", 4, pin_role::maybe_input},  // "not F": an input or unused
        {"P12", 20, pin_role::maybe_input},
        {"P12", 11, pin_role::maybe_output},  // open: a printer's standard busy pin
        {"P13", 19, pin_role::output},
        {"P13", 11, pin_role::maybe_output},  // a printer's other busy pins
        {"P14", 8, pin_role::output},
        {"P14", 22, pin_role::maybe_output},
    };
    for (const fact& f : facts) {
        const code_profile* profile = profile_of(f.code);
        // A null profile has to end the test here, because the next line reads through the
        // pointer.
        ASSERT_NE(profile, nullptr) << f.code;
        // The roles are indexed by the pin number itself, with no shift by one.
        EXPECT_EQ(profile->roles[static_cast<std::size_t>(f.pin)], f.role)
            << f.code << " pin " << f.pin;
    }
    // A printer whose code fixes no flow pin may signal busy on any sure output.
    const struct {
        const char* code;
        bool sends_on_3;
        // Vectors compare element by element, so the order counts too: P10 must give 4 before 20.
        std::vector<int> busy;
    } sides[] = {{"C01", false, {}},  {"C16", true, {}},      {"C12", true, {}},
                 {"P13", false, {19}}, {"P15", false, {25}},  {"P08", false, {20}},
                 {"P12", false, {4}},  {"P10", false, {4, 20}}, {"P02", false, {4}},
                 {"P06", false, {20}}, {"P14", true, {8}}};
    for (const auto& s : sides) {
        EXPECT_EQ(profile_of(s.code)->sends_on_3, s.sends_on_3) << s.code;
        EXPECT_EQ(profile_of(s.code)->busy_pins, s.busy) << s.code;
    }
    // C16 uses pin 7 as a signal, as the facts above show, so it cannot count as the ground.
    EXPECT_FALSE(profile_of("C16")->has_ground);
    EXPECT_TRUE(profile_of("C15")->has_ground);
    // Only the exact spelling is a code: a capital C with 01 to 16 or a capital P with 01 to 15.
    // Numbers just outside, another letter, a small letter, a missing digit and a plain word all
    // give null.
    for (const char* bad : {"C00", "C17", "P16", "M01", "c01", "C1", "call"})
        EXPECT_EQ(profile_of(bad), nullptr) << bad;
}

TEST(wiring_check_test, each_rule) {
    // L is a pin of the left device and R one of the right; a dash joins pins into one net, and
    // blanks part the nets. The closing blank lets a case append more nets. Pins 2 and 3 are
    // crossed here because both devices send on the same pin. C01 sends on 2 and P14 on 3, so that
    // pair is wired straight, L2-R2 L3-R3, while C12 and P14 both send on 3 and need the cross.
    const std::string data = "L2-R3 L3-R2 L7-R7 ";
    const struct {
        const char* left;
        const char* right;
        std::string nets;
        verdict level;
        // The complete list of broken rules, errors and warnings together, so a case also fails
        // when a further rule breaks.
        const char* rules;
    } cases[] = {
        {"C01", "P01", data + "L5-L6-L8-R19", verdict::clean, ""},
        {"C01", "P13", data + "L5-L6-L8-R19", verdict::clean, ""},
        {"C01", "P01", "L2-R2 L3-R3 L7-R7 L5-L6-L8-R19", verdict::error, "data"},
        {"C01", "P01", "L2-R3-R5 L3-R2 L7-R7 L5-L6-L8-R19", verdict::error, "data"},
        {"C01", "P01", "L2-R3 L3-R2 L5-L6-L8-R19", verdict::error, "ground"},
        {"C01", "P01", data + "L5-L6-L8-R19 L1-R20", verdict::error, "grounded-signal"},
        {"C01", "P01", data + "L5-L6-L8-R19-L20", verdict::error, "two-outputs"},
        {"C04", "P01", data + "L5-L6-L8-R19", verdict::error, "busy-partial,undriven"},
        {"C04", "P01", data + "L5-L6-L8-L20-R19", verdict::clean, ""},
        // P02's pin 20 is never an output: nothing drives the computer's 20.
        {"C04", "P02", data + "L4-R5 L5-L6-L8-R4 L20-R20", verdict::error, "busy-partial,undriven"},
        {"C01", "P01", data, verdict::error, "busy-lost"},
        {"C01", "P01", data + "L5-L6-R19", verdict::warning, "busy-partial"},
        {"C01", "P01", data + "L5-L6-L8-R19 L20-R4", verdict::warning, "contention"},
        {"C01", "P01", data + "L5-L6-L8-R19 R5-R11", verdict::warning, "weak-drive"},
        // A DCE's DTR is no place for a busy line: off, it hangs up.
        {"C12", "P14", "L3-R2 L2-R3 L7-R7 L20-R8", verdict::error, "hang-up"},
        {"C12", "P14", "L3-R2 L2-R3 L7-R7", verdict::error, "undriven"},
        // A DTE's DTR goes to the DTR of a DCE (a C14's 5, 6 and 8 may be
        // outputs or unused).
        {"C01", "C14", "L2-R2 L3-R3 L7-R7 L4-R4-R20 L5-R5 L6-R6 L8-R8", verdict::error,
         "same-signal,weak-drive"},
        {"C01", "C14", "L2-R2 L3-R3 L7-R7 L4-R4 L5-R5 L6-R6 L8-R8 L20-R20", verdict::warning,
         "weak-drive"},
        {"C08", "P01", data, verdict::clean, ""},  // nothing to pace the computer over
        {"C12", "C12", "L3-R2 L2-R3 L7-R7 L20-R20", verdict::error, "undriven"},
        {"C01", "C01", data + "L4-R5 L5-R4 L20-R6-R8 L6-L8-R20", verdict::clean, ""},
        // P14's only busy line is its pin 8 output.
        {"C01", "P14", "L2-R2 L3-R3 L7-R7 L20-R5 R6-R8", verdict::error, "busy-lost"},
        {"C01", "P14", "L2-R2 L3-R3 L7-R7 L5-L6-L8-R8", verdict::clean, ""},
        // P10 may signal busy on 4 or on 20: one of them alone serves only some.
        {"C01", "P10", data + "L5-L6-L8-R20", verdict::warning, "busy-partial"},
        {"C01", "P10", data + "L5-R4 L6-L8-R20", verdict::warning, "busy-partial"},
        {"C01", "P10", data + "L20-R6", verdict::error, "busy-lost"},
    };
    // The cases mostly change one thing at a time. C01 with P01 is clean when the busy pin R19
    // reaches L5, L6 and L8; without L8 it is a busy-partial warning, and without the whole net a
    // busy-lost error.
    for (const auto& c : cases) {
        const cable_check check =
            check_cable(*profile_of(c.left), *profile_of(c.right), nets_of(c.nets));
        // The level is that of the worst break. In the C14 cases weak-drive alone is a warning,
        // but together with same-signal the cable is an error.
        EXPECT_EQ(check.level, c.level) << c.left << '/' << c.right << ' ' << c.nets;
        EXPECT_EQ(rules_broken(check), c.rules) << c.left << '/' << c.right << ' ' << c.nets;
    }
    // The answer does not follow the verdict: with the data wires alone C08 is clean and C01 has
    // an error, yet both pairs are paced by XON/XOFF only. One wire from a busy pin, such as
    // L5-R19, is enough to make it false.
    EXPECT_TRUE(paced_only_by_xon_xoff(*profile_of("C08"), *profile_of("P01"), nets_of(data)));
    EXPECT_TRUE(paced_only_by_xon_xoff(*profile_of("C01"), *profile_of("P01"), nets_of(data)));
    EXPECT_FALSE(
        paced_only_by_xon_xoff(*profile_of("C01"), *profile_of("P01"), nets_of(data + "L5-R19")));
    EXPECT_TRUE(paced_only_by_xon_xoff(*profile_of("C01"), *profile_of("P10"), nets_of(data)));
    EXPECT_FALSE(paced_only_by_xon_xoff(*profile_of("C01"), *profile_of("P10"),
                                        nets_of(data + "L6-R4")));
}

// The texts are spelled as the test builds them, since they are compared as strings: the diagram
// key, "error" or "warning", and the sorted rule names joined with commas.
struct expected_exception {
    std::string diagram;
    std::string level;
    std::string rules;
};

// tests/tooling/wiring_exceptions.txt: "ROW COLUMN Gnn LEVEL RULES -- REASON".
std::map<std::string, expected_exception> read_exceptions(std::string& error) {
    std::map<std::string, expected_exception> table;
    std::istringstream lines(
        testing::read_file(std::string(HARNEX_SOURCE_DIR) + "/tests/tooling/wiring_exceptions.txt"));
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string row, column, dashes;
        expected_exception e;
        // A line with a word too few or too many moves "--" out of its place, which the test below
        // notices.
        words >> row >> column >> e.diagram >> e.level >> e.rules >> dashes;
        std::string reason;
        std::getline(words, reason);
        // The order matters: emplace runs only when the dashes and a reason are there, so a
        // malformed line never enters the table. For a repeated pair emplace keeps the first line
        // and reports failure. Reading goes on after a bad line, so that one run names them all.
        if (dashes != "--" || reason.find_first_not_of(' ') == std::string::npos ||
            !table.emplace(row + '/' + column, e).second)
            error += "bad or repeated line: " + line + '\n';
    }
    return table;
}

TEST(wiring_check_test, shipped_diagrams_against_the_expected_exceptions) {
    const std::vector<wiring_diagram> diagrams = testing::shipped_diagrams();
    // Diagrams are looked up by position below, so a wrong count has to stop the test first.
    ASSERT_EQ(diagrams.size(), 73u);
    std::string error;
    std::map<std::string, expected_exception> expected = read_exceptions(error);
    EXPECT_EQ(error, "");

    for (const table_entry& entry : table_entries()) {
        // Diagram numbers start at 1 and the vector at 0: an entry for diagram 1 reads
        // diagrams[0].
        const wiring_diagram& diagram = diagrams[static_cast<std::size_t>(entry.diagram - 1)];
        const cable_check check =
            check_cable(*profile_of(entry.left), *profile_of(entry.right), diagram.nets);
        const std::string pair = entry.left + '/' + entry.right;
        const std::string key = diagram_key(entry.diagram);
        const auto listed = expected.find(pair);
        if (check.level == verdict::clean) {
            // The list has to shrink when the wiring gets better: a pair that is clean may not
            // stay in it.
            EXPECT_TRUE(listed == expected.end())
                << pair << " in " << key << " is clean now: take it out of the exceptions";
            continue;
        }
        const std::string level = check.level == verdict::error ? "error" : "warning";
        // What the check finds, for the failure messages only.
        std::string found = key + ' ' + pair + ' ' + level + ':';
        for (const rule_break& b : check.breaks)
            if (level_of(b.rule) == check.level) found += "  " + describe(b) + ';';
        if (listed == expected.end()) {
            ADD_FAILURE() << pair << " in " << key
                          << " is not clean and not an expected exception: " << found;
            continue;
        }
        EXPECT_EQ(listed->second.diagram, key) << found;
        EXPECT_EQ(listed->second.level, level) << found;
        EXPECT_EQ(listed->second.rules, rules_broken(check)) << found;
        // A matched exception is taken out, so what remains after the loop was matched by no
        // faulty table entry and is reported there.
        expected.erase(listed);
    }
    for (const auto& [pair, e] : expected)
        ADD_FAILURE() << pair << " is listed but not in the tables";
}

// A pair that only XON/XOFF can pace must find a note saying so under its
// diagram, and a note is there only for such a pair.
TEST(wiring_check_test, xon_xoff_notes_where_nothing_else_paces) {
    const std::vector<wiring_diagram> diagrams = testing::shipped_diagrams();
    ASSERT_EQ(diagrams.size(), 73u);
    // One pair that needs XON/XOFF is enough to put its diagram in the set, however many others it
    // serves.
    std::set<int> needed;
    for (const table_entry& entry : table_entries()) {
        const wiring_diagram& diagram = diagrams[static_cast<std::size_t>(entry.diagram - 1)];
        if (paced_only_by_xon_xoff(*profile_of(entry.left), *profile_of(entry.right), diagram.nets))
            needed.insert(entry.diagram);
    }
    for (const wiring_diagram& diagram : diagrams) {
        // Only a note with the text XON/XOFF counts; a note about a C16 device's ground does not.
        const bool noted = std::any_of(
            diagram.notes.begin(), diagram.notes.end(),
            [](const std::string& n) { return n.find("XON/XOFF") != std::string::npos; });
        // Comparing two truth values catches both faults at once: a note that is missing and a
        // note that no pair needs.
        EXPECT_EQ(noted, needed.count(diagram.number) == 1) << "G" << diagram.number;
    }
}

}  // namespace
}  // namespace harnex
