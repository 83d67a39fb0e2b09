/*
 * Checks how a plan is made for two devices and explained in notes. plan_cable puts the devices on
 * their sides, trims the standard diagram to the pins in use and judges it, and makes a cable of
 * its own where the diagram does not suit. cable_note_lines then explains the result in the pin
 * numbers shown, within a given number of lines. One test runs over all pairs of starter devices
 * and checks rules that must hold for each; the others fix exact nets and wording for chosen
 * pairs, some with plans filled in by hand to reach one note at a time.
 */
#include "domain/cable_plan.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "domain/cable_page.h"
#include "domain/hookup_drawing.h"
#include "domain/pair_check.h"
#include "domain/port_fixture.h"
#include "domain/standard_wiring.h"
#include "support/shipped_data.h"

namespace harnex {
namespace {

using namespace harnex::testing;

using lines = std::vector<std::string>;

// The product field is blank-padded to a fixed width, so it is read by its size, not up to a
// terminator. For a field of blanks find_last_not_of gives npos, which plus 1 wraps to 0, and the
// name comes out empty.
std::string name_of(const device_record& record) {
    std::string name(record.product, sizeof record.product);
    return name.erase(name.find_last_not_of(' ') + 1);
}

// The drawing with its notes as the screen shows them, in the numbers
// shown, within its room below the header, the pins line and a blank line.
void expect_fits(const cable_plan& plan, const device_record& first, const device_record& second,
                 const pin_numbering& numbering) {
    // The 3 is for the header, the pins line and the blank line; the drawing and its notes share
    // the diagram_height lines below them.
    const lines shown = design_lines(plan, first, second, numbering, design_for::screen);
    EXPECT_LE(shown.size(), 3 + diagram_height) << cable_text(plan.cable.nets);
    // Only the lines below the header are held to the drawing's width. The line-drawing codes take
    // one byte each, so size() counts columns.
    for (std::size_t i = 3; i < shown.size(); ++i)
        EXPECT_LE(shown[i].size(), drawing_indent + diagram_width) << shown[i];
}

// Codes named in the notes are the pair's own.
void expect_only_the_pairs_codes(const cable_plan& plan) {
    // Matches a C or P followed by two digits. Diagram numbers such as G05 start with another
    // letter and so are not taken for device codes.
    static const std::regex code("[CP][0-9][0-9]");
    for (const std::string& line : plan.cable.notes)
        for (std::sregex_iterator it(line.begin(), line.end(), code), end; it != end; ++it)
            EXPECT_TRUE(it->str() == plan.left.code || it->str() == plan.right.code) << line;
}

// The loops take the pairs in both orders, and each device with itself, so the choice of sides is
// covered too.
TEST(cable_plan_test, every_pair_of_starter_devices_gets_a_right_cable_or_reasons) {
    const std::vector<device_record> devices = starter_devices();
    // With no devices the loops below would check nothing and the test would still pass.
    ASSERT_FALSE(devices.empty());
    for (const device_record& first : devices)
        for (const device_record& second : devices) {
            SCOPED_TRACE(name_of(first) + " | " + name_of(second));
            const cable_plan plan = plan_cable(first, second);
            if (plan.cable.nets.empty()) {
                // A pair without a cable must have an explanation: obstacles of its own, or an
                // outcome that says enough by itself.
                EXPECT_TRUE(!plan.obstacles.empty() ||
                            plan.lookup.outcome == lookup_outcome::two_peripherals ||
                            plan.lookup.outcome == lookup_outcome::too_few_signals);
                continue;
            }
            // Holds for standard and made cables alike: what is shown must pass the same check
            // that turns a standard diagram down.
            EXPECT_EQ(cable_faults(plan.left, plan.right, plan.cable.nets), lines{})
                << cable_text(plan.cable.nets);
            // The notes stored in the plan are those for DB-25 numbers. Other numberings need a
            // new call, as their pin numbers differ.
            EXPECT_EQ(plan.cable.notes, cable_note_lines(plan, pin_numbering{}));
            // A cable is made exactly when the standard diagram is not right, which covers both a
            // wrong diagram and none at all.
            EXPECT_EQ(plan.made, plan.standard != standard_fit::right);
            expect_only_the_pairs_codes(plan);
            expect_fits(plan, first, second, pin_numbering{});
            // A result of 0 is taken to mean that DE-9 has each pin the device uses. An end that
            // lacks one stays at DB-25, so the second check of the fit may mix connectors.
            const bool left = pin_lacking(plan.left, connector::de9) == 0;
            const bool right = pin_lacking(plan.right, connector::de9) == 0;
            expect_fits(plan, first, second,
                        {left ? connector::de9 : connector::db25,
                         right ? connector::de9 : connector::db25});
        }
}

TEST(cable_plan_test, wires_to_pins_the_devices_do_not_use_are_left_out) {
    // A printer with RTS, DSR and DTR only, busy on DTR.
    const device_record printer =
        port_record("Printer", "P08",
                    {{2, "TD", 'F'}, {3, "RD", 'T'}, {4, "RTS", 'F'}, {6, "DSR", 'T'},
                     {7, "SG", 'N'}, {20, "DTR", 'F'}},
                    "20", "YES");
    // The printer has no 5, 8, 9 or 11. L4-R5-R11 thus shrinks to L4 alone and goes, and L20-R6-R8
    // becomes L20-R6. L5-L6-R9 shrinks to two inputs of the PC with nothing to drive them, and
    // goes as well. L7-R7 has no output either but stays, as it joins the signal grounds.
    struct case_t {
        const char* what;
        const char* nets;
        const char* shown;
    } cases[] = {
        {"all in use", "L2-R3 L3-R2 L7-R7 L5-L6-L8-R20 L20-R6",
         "L2-R3 L3-R2 L7-R7 L5-L6-L8-R20 L20-R6"},
        {"a net left with one pin goes", "L2-R3 L3-R2 L7-R7 L4-R5-R11 L5-L6-L8-R20 L20-R6-R8",
         "L2-R3 L3-R2 L7-R7 L5-L6-L8-R20 L20-R6"},
        {"a net of inputs only goes", "L2-R3 L3-R2 L7-R7 L5-L6-R9 L8-R20 L20-R6",
         "L2-R3 L3-R2 L7-R7 L8-R20 L20-R6"},
        {"a ground keeps its net", "L1-R1 L2-R3 L3-R2 L7-R7", "L2-R3 L3-R2 L7-R7"},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(cable_text(shown_nets(read_device_pins(pc_9pin()), read_device_pins(printer),
                                        nets_of(c.nets))),
                  c.shown);
    }
}

TEST(cable_plan_test, the_standard_diagram_is_judged_and_shown_as_trimmed) {
    // G05 serves printers with more pins than this one: its wires to the
    // printer's empty 5, 8 and 11 are not shown, nor the PC's RTS left alone.
    // A printer chosen first goes on the right; its code is named second.
    const cable_plan plan = plan_cable(printer_busy_on_20(), pc_db25());
    EXPECT_TRUE(plan.swapped);
    // The text after << is evaluated only if the assertion fails, so front() is not reached for a
    // diagram that is right.
    ASSERT_EQ(plan.standard, standard_fit::right) << plan.standard_faults.front();
    // Shows the diagram as stored, before trimming, to compare with the plan's nets below: the net
    // of L4 goes, and L20 loses R8.
    EXPECT_EQ(cable_text(standard_wiring(5)->nets),
              "L2-R3 L3-R2 L7-R7 L4-R5-R11 L5-L6-L8-R20 L20-R6-R8");
    EXPECT_EQ(cable_text(plan.cable.nets), "L2-R3 L3-R2 L7-R7 L5-L6-L8-R20 L20-R6");
    EXPECT_EQ(plan.cable.notes,
              (lines{"Standard diagram G05 (C01 with P11).",
                     "The busy line 20 (DTR) of the right device paces the other."}));

    // Judged as shown: the modem without DCD leaves the PC's DCD open on G12.
    device_record no_dcd = external_modem();
    // Clears the pin, so that the modem no longer uses it. The diagram's wire between the two pins
    // 8 is then trimmed away, and the PC's DCD has no driver.
    set_pin(no_dcd, 8, "", ' ');
    const cable_plan wrong = plan_cable(pc_db25(), no_dcd);
    EXPECT_EQ(wrong.standard, standard_fit::wrong);
    EXPECT_EQ(wrong.standard_faults, lines{"Nothing drives pin 8 (DCD) of the left device."});
    EXPECT_TRUE(wrong.made);

    // The textbook pairs get their diagrams: a PC with a modem straight
    // through, two PCs each DTR to the other's CTS, DSR and DCD (the wiring
    // that also serves the computers without RTS that share G08).
    struct textbook_t {
        device_record first, second;
        const char* note;
        const char* cable;
    } textbook[] = {
        {pc_db25(), external_modem(), "Standard diagram G12 (C01 with C14).",
         "L2-R2 L3-R3 L7-R7 L4-R4 L5-R5 L6-R6 L8-R8 L20-R20 L22-R22"},
        {pc_db25(), pc_9pin(), "Standard diagram G08 (C01 with C01).",
         "L2-R3 L3-R2 L7-R7 L5-L6-L8-R20 L20-R5-R6-R8"},
    };
    // The single note also proves that nothing was left to warn of: a loop, a clock or an open
    // input would add lines.
    for (const textbook_t& t : textbook) {
        SCOPED_TRACE(t.note);
        const cable_plan pair = plan_cable(t.first, t.second);
        EXPECT_EQ(pair.standard, standard_fit::right);
        EXPECT_EQ(cable_text(pair.cable.nets), t.cable);
        EXPECT_EQ(pair.cable.notes, lines{t.note});
    }
}

TEST(cable_plan_test, a_made_cable_keeps_its_marker) {
    // The marker names the diagram only when the lookup found one. For the other outcome tested
    // below it says that no standard diagram suits.
    EXPECT_EQ(made_cable_marker({lookup_outcome::diagram, 30, false}),
              "Made for these two devices: diagram G30 does not suit them.");
    // A device stored without a code has no diagram, but a cable.
    device_record uncoded = external_modem();
    set_field(uncoded.pin_config, "   ");
    const cable_plan plan = plan_cable(pc_db25(), uncoded);
    ASSERT_TRUE(plan.made);
    EXPECT_EQ(plan.cable.notes.front(), "Made for these two devices: no standard diagram suits.");
    // The same nets as the standard diagram for a PC and this modem in the test above: the maker
    // works from the pins, not from the code.
    EXPECT_EQ(cable_text(plan.cable.nets),
              "L2-R2 L3-R3 L7-R7 L4-R4 L5-R5 L6-R6 L8-R8 L20-R20 L22-R22");
}

// A plan for a cable given by hand, as the maker would have made it.
cable_plan made_plan(const device_record& left, const device_record& right,
                     const std::string& nets) {
    cable_plan plan;
    // An outcome other than diagram, so the marker names no number and there are no faults of a
    // standard diagram to list.
    plan.lookup.outcome = lookup_outcome::unknown_family;
    plan.made = true;
    plan.left = read_device_pins(left);
    plan.right = read_device_pins(right);
    plan.cable.nets = nets_of(nets);
    return plan;
}

TEST(cable_plan_test, notes_for_the_pair_in_the_numbers_shown) {
    // The signal ground is on 5 instead of 7, which calls for a note. On a DE-9 end the number is
    // changed like any other: 5 is shown as 8.
    const device_record ground_on_5 =
        port_record("Ground on 5", "C16",
                    {{2, "RD", 'T'}, {3, "TD", 'F'}, {4, "RTS", 'F'}, {5, "SG", 'N'},
                     {7, "DTR", 'F'}, {8, "CTS", 'T'}});
    // It has neither a busy line nor XON/XOFF ("NO"), which leaves no way to pace it.
    const device_record no_xon_printer =
        port_record("Printer without XON", "P06", {{2, "TD", 'F'}, {3, "RD", 'T'}, {7, "SG", 'N'}},
                    "", "NO");
    const std::string marker = "Made for these two devices: no standard diagram suits.";
    // A computer port wired as DCE that reads CTS: it can be paced there.
    const device_record cts_input_dce =
        port_record("DCE reading CTS", "C13",
                    {{2, "TD", 'T'}, {3, "RD", 'F'}, {5, "CTS", 'T'}, {7, "SG", 'N'}});
    // Used for two cases; one of them adds the clock wires between pins 17 and 24.
    constexpr const char* null_modem = "L2-R3 L3-R2 L7-R7 L4-R5 L5-R4 L6-L8-R20 L20-R6-R8";
    constexpr pin_numbering db25{};
    constexpr pin_numbering de9_left{connector::de9, connector::db25};
    constexpr pin_numbering de9_right{connector::db25, connector::de9};
    // Each string in notes is one line as shown, so a long note takes several strings and the
    // breaks are tested too. The breaks move with the numbers: 20 (DTR) is a character longer than
    // 4 (DTR).
    struct case_t {
        const char* what;
        cable_plan plan;
        pin_numbering numbering;
        lines notes;
    } cases[] = {
        {"loops of a PC, an XON/XOFF printer", made_plan(pc_db25(), xon_printer(),
                                                         "L2-R3 L3-R2 L7-R7 L4-L5 L6-L8-L20"),
         db25,
         {marker, "Left-side loop: 4 (RTS) turns on 5 (CTS).",
          "Left-side loop: 20 (DTR) turns on 6 (DSR) and 8 (DCD).",
          "The right device has no busy line: pace it by XON/XOFF."}},
        {"the same in DE-9 numbers", made_plan(pc_9pin(), xon_printer(),
                                               "L2-R3 L3-R2 L7-R7 L4-L5 L6-L8-L20"),
         de9_left,
         {marker, "Left-side loop: 7 (RTS) turns on 8 (CTS).",
          "Left-side loop: 4 (DTR) turns on 6 (DSR) and 1 (DCD).",
          "The right device has no busy line: pace it by XON/XOFF."}},
        {"a printer that cannot be paced", made_plan(pc_db25(), no_xon_printer,
                                                     "L2-R3 L3-R2 L7-R7 L4-L5 L6-L8-L20"),
         db25,
         {marker, "Left-side loop: 4 (RTS) turns on 5 (CTS).",
          "Left-side loop: 20 (DTR) turns on 6 (DSR) and 8 (DCD).",
          "The right device has no busy line and does not send",
          "XON/XOFF: it cannot be paced."}},
        {"the busy line in DE-9 numbers", made_plan(pc_db25(), printer_busy_on_20(),
                                                    "L2-R3 L3-R2 L7-R7 L5-L6-L8-R20 L20-R6"),
         de9_right, {marker, "The busy line 4 (DTR) of the right device paces the other."}},
        {"a busy line the computer cannot read", made_plan(three_wire_console(),
                                                           printer_steady_rts(),
                                                           "L2-R3 L3-R2 L7-R7 R4-R6"),
         db25,
         {marker, "Right-side loop: 4 (RTS) turns on 6 (DSR).",
          "No input of the left device can take the busy line 20",
          "(DTR), and the right device does not send XON/XOFF: it", "cannot be paced."}},
        {"a busy line on a plain modem's RTS, the DSR caveat at the modem",
         made_plan(external_modem(), printer_busy_on_20(), "L2-R2 L3-R3 L7-R7 L4-R20 L6-L20-R6"),
         db25,
         {marker, "Left-side loop: 6 (DSR) turns on 20 (DTR), if the device",
          "holds 6 (DSR) on by itself (see its switches).",
          "The busy line 20 (DTR) of the right device reaches 4 (RTS)",
          "of the left device: that paces only a device that stops",
          "sending while RTS is off (on a modem that switches its",
          "carrier with RTS it drops the carrier); otherwise it cannot", "be paced."}},
        {"a busy line on a modem's RTS, XON/XOFF at hand, in DE-9 numbers",
         made_plan(external_modem(), full_terminal(),
                   "L2-R2 L3-R3 L7-R7 L4-R20 L6-R5-R6 L8-R8 L20-R4"),
         pin_numbering{connector::de9, connector::de9},
         {marker, "The busy line 4 (DTR) of the right device reaches 7 (RTS)",
          "of the left device: that paces only a device that stops",
          "sending while RTS is off (on a modem that switches its",
          "carrier with RTS it drops the carrier); otherwise pace it", "by XON/XOFF."}},
        {"a busy line on a DCE's CTS input paces",
         made_plan(cts_input_dce, printer_steady_rts(), "L2-R2 L3-R3 L7-R7 L5-R20 R4-R6"), db25,
         {marker, "Right-side loop: 4 (RTS) turns on 6 (DSR).",
          "The busy line 20 (DTR) of the right device paces the other."}},
        {"clocks a PC cannot take", made_plan(pc_9pin(), synchronous_modem(),
                                               "L2-R2 L3-R3 L7-R7 L4-R4 L5-R5 L6-R6 L8-R8 L20-R20"),
         de9_left,
         {marker, "The right device gives clocks on 15 (TC) and 17 (RC), which",
          "the left device cannot take: the pair works only if both",
          "devices can run asynchronously."}},
        {"clocks a PC does not give", made_plan(pc_db25(), synchronous_terminal(), null_modem),
         db25,
         {marker, "The right device takes clocks on 15 (TC) and 17 (RC), which",
          "the left device does not give: the pair works only if both",
          "devices can run asynchronously."}},
        {"every clock matched", made_plan(synchronous_terminal(), synchronous_modem(),
                                          "L2-R2 L3-R3 L7-R7 L4-R4 L5-R5 L6-R6 L8-R8 L15-R15 "
                                          "L17-R17 L20-R20 L24-R24"),
         db25, {marker}},
        {"two synchronous terminals timing each other", made_plan(synchronous_terminal(),
                                                                  synchronous_terminal(),
                                                                  std::string(null_modem) +
                                                                      " L17-R24 L24-R17"),
         db25, {marker}},
        {"loop-test inputs left open", made_plan(pc_db25(), modem_with_loop_tests(),
                                                 "L2-R2 L3-R3 L7-R7 L4-R4 L5-R5 L6-R6 L8-R8 "
                                                 "L20-R20 L22-R22"),
         db25,
         {marker, "18 (LL) of the right device is left open: its signal is not",
          "one the program knows.",
          "21 (RL) of the right device is left open: its signal is not",
          "one the program knows."}},
        {"an old name on a standard pin, in DE-9 numbers",
         made_plan(old_names_port(), pc_db25(), "L2-R3 L3-R2 L7-R7 R4-R5 R6-R8-R20"), de9_left,
         {marker, "Right-side loop: 4 (RTS) turns on 5 (CTS).",
          "Right-side loop: 20 (DTR) turns on 6 (DSR) and 8 (DCD).",
          "8 (CS) of the left device is left open: it may be the",
          "standard CTS; check the record."}},
        {"a signal ground off pin 7, in DE-9 numbers",
         made_plan(pc_db25(), ground_on_5, "L2-R2 L3-R3 L7-R5 L4-R8 L5-R4 L6-L8-R7"),
         de9_right, {marker, "The signal ground of the right device is pin 8."}},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.what);
        // Notes for cables the plan could show.
        EXPECT_EQ(cable_faults(c.plan.left, c.plan.right, c.plan.cable.nets), lines{});
        // The lists also fix the order: the marker, then loops, then how the right device is
        // paced. A busy line that reaches an input such as CTS paces without conditions; one that
        // reaches a modem's RTS gets the caveat, ending in XON/XOFF where the right device sends
        // it and in "cannot be paced" where it does not.
        EXPECT_EQ(cable_note_lines(c.plan, c.numbering), c.notes);
    }
    // An empty plan has no cable to explain, so it gets no marker either.
    EXPECT_EQ(cable_note_lines(cable_plan{}, db25), lines{});
}

TEST(cable_plan_test, a_made_cable_says_why_the_standard_diagram_does_not_suit) {
    // G12 leaves the PC's DCD open where the modem has none.
    device_record no_dcd = external_modem();
    set_pin(no_dcd, 8, "", ' ');
    const cable_plan plan = plan_cable(pc_db25(), no_dcd);
    ASSERT_TRUE(plan.made);
    const std::string marker = "Made for these two devices: diagram G12 does not suit them.";
    // The faults of the diagram that was turned down follow the marker. They are about that
    // diagram and not about the cable shown, which has none.
    EXPECT_EQ(cable_note_lines(plan, {}),
              (lines{marker, "Nothing drives pin 8 (DCD) of the left device."}));
    EXPECT_EQ(plan.cable.notes, cable_note_lines(plan, {}));
    // Faults are renumbered like other notes: pin 8 (DCD) on the left is pin 1 on a DE-9.
    EXPECT_EQ(cable_note_lines(plan, {connector::de9, connector::db25}),
              (lines{marker, "Nothing drives pin 1 (DCD) of the left device."}));
}

TEST(cable_plan_test, faults_are_cut_to_the_room_with_a_count_of_the_rest) {
    // Four faults of a standard diagram of data wires alone (the grounds'
    // taking two lines) under the marker, then three lines of other notes.
    cable_plan plan = made_plan(pc_db25(), xon_printer(), "L2-R3 L3-R2 L7-R7 L4-L5 L6-L8-L20");
    // Set by hand so that the marker and the list of faults are about diagram 5, although the nets
    // shown are those of the made cable.
    plan.lookup = {lookup_outcome::diagram, 5, false};
    plan.standard = standard_fit::wrong;
    // These nets are judged for the faults. With only the data wires, the grounds stay apart and
    // CTS, DSR and DCD of the PC have no driver: four faults on five lines.
    plan.standard_nets = nets_of("L2-R3 L3-R2");
    const std::string marker = "Made for these two devices: diagram G05 does not suit them.";
    const lines grounds = {"The signal grounds, pin 7 (SG) of the left device and pin 7",
                           "(SG) of the right device, are not joined."};
    const lines others = {"Left-side loop: 4 (RTS) turns on 5 (CTS).",
                          "Left-side loop: 20 (DTR) turns on 6 (DSR) and 8 (DCD).",
                          "The right device has no busy line: pace it by XON/XOFF."};
    // Puts the faults between the marker and the other notes, which stay whole in each case of the
    // table.
    auto notes = [&](const lines& faults) {
        lines all{marker};
        all.insert(all.end(), faults.begin(), faults.end());
        all.insert(all.end(), others.begin(), others.end());
        return all;
    };
    const lines every_fault = {grounds[0], grounds[1],
                               "Nothing drives pin 5 (CTS) of the left device.",
                               "Nothing drives pin 6 (DSR) of the left device.",
                               "Nothing drives pin 8 (DCD) of the left device."};
    // All notes take 1 + 5 + 3 = 9 lines, so a room of 9 cuts nothing. A room of 8 leaves 4 lines
    // for faults, one of them for the count: the grounds' two lines and CTS fit, and 2 faults are
    // counted. A room of 6 leaves one line beside the count, too little for the grounds, so all 4
    // are counted.
    const struct {
        std::size_t room;
        lines faults;
    } cases[] = {
        {SIZE_MAX, every_fault},
        {9, every_fault},
        {8, {grounds[0], grounds[1], "Nothing drives pin 5 (CTS) of the left device.",
             "... and 2 more: press P for the page."}},
        // A fault of two lines goes whole.
        {6, {"... and 4 more: press P for the page."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.room);
        EXPECT_EQ(cable_note_lines(plan, {}, c.room), notes(c.faults));
    }
    // Where the other notes alone overflow, no fault is kept, and as many of
    // them as fit above the count.
    EXPECT_EQ(cable_note_lines(plan, {}, 3), (lines{marker, others[0], "... and 6 more: press P for the page."}));
}

}  // namespace
}  // namespace harnex
