// The design screen for two records: the cable of the plan in the numbers
// of each end's connector, the reasons where no cable can serve them, and the page that P
// prints.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "console/windows.h"
#include "domain/port_fixture.h"
#include "screens/cable.h"
#include "support/stand_in_spooler.h"
#include "support/test_support.h"
#include "util/cp437.h"

namespace harnex {
namespace {

using namespace harnex::testing;

const std::string indent(21, ' ');
const std::string db25_pins = std::string(15, ' ') + "pins" + std::string(31, ' ') + "pins";
const std::vector<std::string> closing = {
    "Press P to print this cable design, 9 for DE-9, L or R for an end's connector.",
    "Press any other key to continue or press F1 for special notes on connections",
    "involving modems to computers or synchronous connections."};
const std::vector<std::string> closing_without_de9 = {"Press P to print this cable design.",
                                                      closing[1], closing[2]};

// Blank rows at the bottom are dropped, while those between texts stay as empty strings, so a
// row's index here is its row on the screen.
std::vector<std::string> screen_lines() {
    std::vector<std::string> lines;
    for (int row = 0; row < 25; ++row) lines.push_back(screen_line(row));
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

// The screen the design's lines give, with the row above the closing lines.
std::vector<std::string> rows_of(const std::vector<std::string>& design, const std::string& status,
                                 const std::vector<std::string>& closing_lines) {
    std::vector<std::string> rows;
    // Trailing blanks go, as the screen's rows are compared without them. For a line of blanks
    // alone find_last_not_of gives npos, and npos + 1 wraps to 0, which leaves an empty string.
    for (const std::string& line : design)
        rows.push_back(line.substr(0, line.find_last_not_of(' ') + 1));
    // The status row is there even when it has nothing to say, so the closing lines keep their
    // distance from the design.
    rows.push_back(status);
    rows.insert(rows.end(), closing_lines.begin(), closing_lines.end());
    return rows;
}

class cable_design_test : public console_test {
protected:
    // The screen after the keys; the screen waits for more when they end.
    void design(const device_record& first, const device_record& second,
                std::initializer_list<int> keys = {}) {
        win_init();
        console.push_keys(keys);
        // The screen reads on until the pushed keys run out and the exception ends it, which
        // leaves its last state to be examined. If one of the keys ended the screen, the call
        // would return and this check would fail.
        EXPECT_THROW(show_cable_design(first, second, main_window), keys_exhausted);
    }
};

// The screen's rows as UTF-8, so that the drawing's lines can be written
// as they look.
std::vector<std::string> screen_lines_utf8() {
    std::vector<std::string> rows;
    for (const std::string& row : screen_lines()) {
        std::string text;
        for (const char c : row) text += cp437_utf8(static_cast<unsigned char>(c)).text();
        rows.push_back(text);
    }
    return rows;
}

TEST_F(cable_design_test, the_cable_of_the_plan_under_the_header) {
    // G07 serves a PC with a printer busy on RTS, in either order; the same
    // modem without DCD gets a made cable, the PC's DCD fed from its CTS.
    device_record no_dcd = external_modem();
    set_pin(no_dcd, 8, "", ' ');
    const std::vector<std::string> pc_with_printer = {
        "              PC DB25                       Printer busy on 4",
        db25_pins,
        "",
        indent + " 2 ───────────────────────── 3",
        indent + " 3 ───────────────────────── 2",
        indent + " 7 ───────────────────────── 7",
        indent + " 4 ───────────────────────── 5",
        indent + " 5 ─┬─────────────────────── 4",
        indent + " 6 ─┤",
        indent + " 8 ─┘",
        "",
        indent + "Standard diagram G07 (C01 with P12).",
        indent + "The busy line 4 (RTS) of the right device paces the other.",
    };
    const struct {
        device_record first, second;
        std::vector<std::string> design;
    } cases[] = {
        {pc_db25(), printer_busy_on_4(), pc_with_printer},
        {printer_busy_on_4(), pc_db25(), pc_with_printer},
        {pc_db25(), no_dcd,
         {"              PC DB25                        External modem",
          db25_pins,
          "",
          indent + " 2 ───────────────────────── 2",
          indent + " 3 ───────────────────────── 3",
          indent + " 7 ───────────────────────── 7",
          indent + " 4 ───────────────────────── 4",
          indent + " 5 ─┬─────────────────────── 5",
          indent + " 8 ─┘",
          indent + " 6 ───────────────────────── 6",
          indent + "20 ───────────────────────── 20",
          indent + "22 ───────────────────────── 22",
          "",
          indent + "Made for these two devices: diagram G12 does not suit them.",
          indent + "Nothing drives pin 8 (DCD) of the left device."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.design.back());
        design(c.first, c.second);
        EXPECT_EQ(screen_lines_utf8(), rows_of(c.design, "", closing));
        EXPECT_EQ(win_cursor_col(main_window), static_cast<int>(closing.back().size()));
    }
}

TEST_F(cable_design_test, a_pair_no_cable_can_serve_gets_the_message_and_the_reasons) {
    // The only pin the coupler drives is RD and the only one its partner drives is TD. That leaves
    // no control output for the coupler's DTR or the partner's CTS, and each gets a reason of its
    // own.
    const device_record coupler = port_record(
        "Coupler", "C12",
        {{1, "PG", 'N'}, {2, "TD", 'T'}, {3, "RD", 'F'}, {7, "SG", 'N'}, {20, "DTR", 'T'}});
    const device_record waits_for_cts = port_record(
        "Waits for CTS", "C13", {{2, "TD", 'F'}, {3, "RD", 'T'}, {5, "CTS", 'T'}, {7, "SG", 'N'}});
    design(coupler, waits_for_cts);
    EXPECT_EQ(screen_lines(),
              rows_of({"There are not enough control signals present to allow the",
                       "interface to function properly.  Please consult your vendor", "for advice.",
                       "Nothing in either device can drive pin 20 (DTR) of the left device.",
                       "Nothing in either device can drive pin 5 (CTS) of the right device."},
                      "", closing_without_de9));

    // Two printers: the tables' message alone; 9 has nothing to number.
    design(xon_printer(), printer_busy_on_20(), {'9', '9'});
    // One bell for each 9 pressed; the design before this one rang none.
    EXPECT_EQ(console.bells(), 2);
    EXPECT_EQ(screen_lines(),
              rows_of({"We are sorry but that configuration cannot be cabled", "together."}, "",
                      closing_without_de9));
}

// The pin numbers of the drawing's two columns, row by row (0 where a row
// has none).
std::vector<std::pair<int, int>> drawn_numbers() {
    // Rows 0 to 2 are the header, the "pins" line and a blank one. The drawing runs from row 3 to
    // the next empty row.
    std::vector<std::pair<int, int>> numbers;
    for (int row = 3; row < 25 && !screen_line(row).empty(); ++row) {
        const std::string line = screen_row(row);
        // atoi gives 0 for blanks and stops at the first character that is no digit, so text
        // behind a number does no harm. substr(50) would throw on a row shorter than 50 columns.
        numbers.emplace_back(std::atoi(line.substr(21, 2).c_str()),
                             std::atoi(line.substr(50).c_str()));
    }
    return numbers;
}

TEST_F(cable_design_test, nine_steps_through_the_de9_numberings_the_devices_allow) {
    const std::map<int, int> adapter = {{8, 1}, {3, 2}, {2, 3}, {20, 4}, {7, 5},
                                        {6, 6}, {4, 7}, {5, 8}, {22, 9}, {0, 0}};
    const std::string left_de9 = std::string(10, ' ') + "DE-9 pins" + std::string(31, ' ') + "pins";
    const std::string right_de9 =
        std::string(15, ' ') + "pins" + std::string(26, ' ') + "DE-9 pins";
    const std::string both_de9 =
        std::string(10, ' ') + "DE-9 pins" + std::string(26, ' ') + "DE-9 pins";

    // The modem's frame ground on pin 1 is a DE-9's shell: both sides fit.
    design(pc_9pin(), external_modem());
    const std::vector<std::pair<int, int>> db25 = drawn_numbers();
    ASSERT_FALSE(db25.empty());
    const struct {
        std::initializer_list<int> keys;
        std::string pins;
        bool left, right;
    } cases[] = {
        {{'9'}, left_de9, true, false},
        {{'9', '9'}, right_de9, false, true},
        {{'9', '9', '9'}, both_de9, true, true},
        {{'9', '9', '9', '9'}, db25_pins, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pins);
        design(pc_9pin(), external_modem(), c.keys);
        EXPECT_EQ(screen_line(1), c.pins);
        const std::vector<std::pair<int, int>> shown = drawn_numbers();
        ASSERT_EQ(shown.size(), db25.size());
        for (std::size_t row = 0; row < shown.size(); ++row) {
            EXPECT_EQ(shown[row].first, c.left ? adapter.at(db25[row].first) : db25[row].first);
            EXPECT_EQ(shown[row].second, c.right ? adapter.at(db25[row].second) : db25[row].second);
        }
        EXPECT_EQ(screen_lines().back(), closing.back());
    }
    EXPECT_EQ(console.bells(), 0);

    // A device that uses a pin a DE-9 lacks keeps its side in DB25, wired
    // in the cable (a printer's busy line on 11) or not (a synchronous
    // modem's clocks): 9 gives the other side alone, then DB25 again.
    const struct {
        device_record first, second;
        std::string de9_pins;
    } one_side[] = {
        {pc_9pin(), printer_busy_on_11(), left_de9},
        {pc_db25(), synchronous_modem(), left_de9},
        {synchronous_modem(), pc_db25(), right_de9},
    };
    for (const auto& c : one_side) {
        SCOPED_TRACE(c.de9_pins);
        design(c.first, c.second, {'9'});
        EXPECT_EQ(screen_line(1), c.de9_pins);
        design(c.first, c.second, {'9', '9'});
        EXPECT_EQ(screen_line(1), db25_pins);
    }
    EXPECT_EQ(console.bells(), 0);

    // Neither side fits: no 9 offered, and 9 rings the bell.
    design(synchronous_modem(), printer_busy_on_11(), {'9'});
    EXPECT_EQ(console.bells(), 1);
    EXPECT_EQ(screen_line(1), db25_pins);
    EXPECT_EQ(screen_lines().end()[-3], closing_without_de9[0]);
}

TEST_F(cable_design_test, l_and_r_step_each_end_through_the_connectors_its_device_fits) {
    // A PC and a modem without RI and DCD: each fits every connector, and
    // the modem takes the mirrored side of the rolled scheme.
    device_record pc = pc_db25(), modem = external_modem();
    for (device_record* record : {&pc, &modem}) {
        set_pin(*record, 8, "", ' ');
        set_pin(*record, 22, "", ' ');
    }
    // Each DB25 pin the cable uses, in DE-9, EIA-561, rolled and rolled
    // mirrored numbers.
    const std::map<int, std::array<int, 4>> numbers = {
        {2, {3, 6, 3, 6}},  {3, {2, 5, 6, 3}}, {4, {7, 8, 1, 8}},  {5, {8, 7, 8, 1}},
        {6, {6, 1, 7, 2}},  {7, {5, 4, 4, 4}}, {20, {4, 3, 2, 7}}, {0, {0, 0, 0, 0}}};
    const std::string pins_over = std::string(10, ' ');
    design(pc, modem);
    const std::vector<std::pair<int, int>> db25 = drawn_numbers();
    ASSERT_FALSE(db25.empty());
    const struct {
        std::initializer_list<int> keys;
        int left, right;  // -1 DB25, else the column of numbers above
        std::string pins;
        std::vector<std::string> notes;
    } cases[] = {
        {{'L'}, 0, -1, pins_over + "DE-9 pins" + std::string(31, ' ') + "pins",
         {"Left end: DE-9 (EIA-574)."}},
        {{'l', 'L'}, 1, -1, pins_over + "RJ45 pins" + std::string(31, ' ') + "pins",
         {"Left end: RJ45 wired to EIA-561."}},
        {{'L', 'L', 'l'}, 2, -1, pins_over + "Roll pins" + std::string(31, ' ') + "pins",
         {"Left end: RJ45 in the rolled console scheme; its pins 4 and",
          "5 are both signal ground."}},
        {{'L', 'L', 'L', 'L'}, -1, -1, db25_pins, {}},
        {{'L', 'L', 'R', 'r', 'R'}, 1, 3,
         pins_over + "RJ45 pins" + std::string(26, ' ') + "Roll pins",
         {"Left end: RJ45 wired to EIA-561.",
          "Right end: RJ45 in the rolled console scheme; its pins 4",
          "and 5 are both signal ground."}},
        // 9 counts an RJ45 end as DB25: its next state is the left DE-9.
        {{'L', 'L', '9'}, 0, -1, pins_over + "DE-9 pins" + std::string(31, ' ') + "pins",
         {"Left end: DE-9 (EIA-574)."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pins);
        design(pc, modem, c.keys);
        EXPECT_EQ(screen_line(1), c.pins);
        const std::vector<std::pair<int, int>> shown = drawn_numbers();
        ASSERT_EQ(shown.size(), db25.size());
        for (std::size_t row = 0; row < shown.size(); ++row) {
            const auto [l, r] = db25[row];
            EXPECT_EQ(shown[row].first,
                      c.left < 0 ? l : numbers.at(l)[static_cast<std::size_t>(c.left)]);
            EXPECT_EQ(shown[row].second,
                      c.right < 0 ? r : numbers.at(r)[static_cast<std::size_t>(c.right)]);
        }
        const std::vector<std::string> rows = screen_lines();
        std::vector<std::string> notes;
        for (const std::string& note : c.notes) notes.push_back(indent + note);
        EXPECT_EQ(std::vector<std::string>(rows.end() - 4 - static_cast<long>(notes.size()),
                                           rows.end() - 4),
                  notes);
        EXPECT_EQ(rows.end()[-3], closing[0]);
    }
    EXPECT_EQ(console.bells(), 0);

    // P prints the page in the numbers shown, as harnex-cli does.
    const stand_in_spooler spoolers;
    spoolers.install_printer("lp", folder / "printed.txt");
    write_database({pc, modem});
    design(pc, modem, {'L', 'L', 'R', 'R', 'R', 'p'});
    EXPECT_EQ(screen_lines().end()[-4], "Sent to the printer.");
    std::ostringstream out, err;
    EXPECT_EQ(run_cli({"cable", "--left", "rj45", "--right", "roll", "1", "2"}, out, err), 0)
        << err.str();
    EXPECT_EQ(read_file(folder / "printed.txt"), out.str());

    // A PC with RI fits DE-9 alone; a synchronous modem nothing but DB25,
    // and its L rings the bell.
    design(pc_9pin(), external_modem(), {'R', 'R'});
    EXPECT_EQ(screen_line(1), db25_pins);
    design(synchronous_modem(), pc_db25(), {'L', 'l', 'R'});
    EXPECT_EQ(console.bells(), 2);
    EXPECT_EQ(screen_line(1), std::string(15, ' ') + "pins" + std::string(26, ' ') + "DE-9 pins");
}

TEST_F(cable_design_test, p_prints_the_page_that_the_command_line_prints) {
    const stand_in_spooler spoolers;
    spoolers.install_printer("lp", folder / "printed.txt");
    write_database({pc_9pin(), external_modem()});

    design(pc_9pin(), external_modem(), {'9', 'p'});
    const std::vector<std::string> rows = screen_lines();
    ASSERT_EQ(rows.size(), screen_lines().size());
    EXPECT_EQ(
        std::vector<std::string>(rows.end() - 4, rows.end()),
        (std::vector<std::string>{"Sent to the printer.", closing[0], closing[1], closing[2]}));
    const std::string printed = read_file(folder / "printed.txt");
    EXPECT_EQ(printed.substr(0, printed.find("\n\n") + 2),
              "Left:  Bench\n       PC 9-pin\n       Port: Port   Code: C01\n"
              "Right: Bench\n       External modem\n       Port: Port   Code: C14\n\n");
    std::ostringstream out, err;
    EXPECT_EQ(run_cli({"cable", "--de9", "left", "1", "2"}, out, err), 0) << err.str();
    EXPECT_EQ(printed, out.str());

    // The next 9 shows the next numbering, and the line above the closing
    // lines is empty again.
    design(pc_9pin(), external_modem(), {'9', 'P', '9'});
    EXPECT_EQ(screen_line(1), std::string(15, ' ') + "pins" + std::string(26, ' ') + "DE-9 pins");
    EXPECT_EQ(screen_lines().end()[-4], "");
}

TEST_F(cable_design_test, a_page_not_printed_says_why) {
    const stand_in_spooler spoolers;
    const struct {
        std::string script;  // empty: no spooler at all
        std::string status;
    } cases[] = {
        {"", "Not printed: neither lp nor lpr is installed."},
        {"echo 'lp: Error - No default destination.' >&2\nexit 1",
         "Not printed: lp: Error - No default destination."},
        {"\"$CAT\" >/dev/null\necho '' >&2\nexit 4", "Not printed: lp ended with status 4."},
        // Cut to fit one row.
        {"\"$CAT\" >/dev/null\necho 'lp: " + std::string(70, 'm') + "' >&2\nexit 1",
         "Not printed: lp: " + std::string(61, 'm') + "."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        // An installed lp stays for the cases after it until the next script replaces it, so the
        // case without a spooler has to come first.
        if (!c.script.empty()) spoolers.install("lp", c.script);
        design(xon_printer(), pc_9pin(), {'P'});
        const std::vector<std::string> rows = screen_lines();
        // In the last case "Not printed: " takes 13 columns, "lp: " 4, the 61 letters left of 70
        // and the full stop 1: 79 in all. A blank message, as in the case before it, falls back to
        // the exit status.
        EXPECT_EQ(rows.end()[-4], c.status);
        EXPECT_EQ(rows.end()[-3], closing[0]);
        EXPECT_EQ(rows.back(), closing.back());
    }
}

TEST_F(cable_design_test, f1_shows_the_help_and_other_keys_end_the_screen) {
    write_file("design.hlp", "design help\r\n");
    for (const int key : {int{'x'}, int{key_enter}, int{key_esc}, int{'8'}, int{key_f10}}) {
        SCOPED_TRACE(key);
        win_init();
        console.push_keys({key_f1, ' ', key});
        EXPECT_EQ(show_cable_design(pc_9pin(), external_modem(), main_window), key);
        EXPECT_EQ(console.keys_left(), 0u);
        EXPECT_EQ(screen_lines().back(), closing.back());
    }
}

TEST_F(cable_design_test, faults_that_do_not_fit_are_counted_for_the_page) {
    // A PC coded as a modem: the straight G12 has eleven faults, the made
    // cable takes nine rows, and three faults fit above the count, in the
    // numbers shown.
    device_record dte = pc_db25();
    set_field(dte.pin_config, "C14");
    const std::string marker = "Made for these two devices: diagram G12 does not suit them.";
    const std::string count = "... and 8 more: press P for the page.";
    const struct {
        std::initializer_list<int> keys;
        std::vector<std::string> notes;
    } cases[] = {
        {{},
         {marker, "Data from pin 2 (TD) of the left device does not reach pin",
          "3 (RD) of the right device alone.",
          "Data from pin 2 (TD) of the right device does not reach pin",
          "3 (RD) of the left device alone.",
          "Two outputs, pin 2 (TD) of the left device and pin 2 (TD)",
          "of the right device, are joined.", count}},
        {{'9'},
         {marker, "Data from pin 3 (TD) of the left device does not reach pin",
          "3 (RD) of the right device alone.",
          "Data from pin 2 (TD) of the right device does not reach pin",
          "2 (RD) of the left device alone.",
          // The end's note takes the room of a fault.
          "... and 9 more: press P for the page.", "Left end: DE-9 (EIA-574)."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.notes[1]);
        design(pc_db25(), dte, c.keys);
        const std::vector<std::string> rows = screen_lines();
        ASSERT_EQ(rows.size(), 13 + c.notes.size() + 4);
        // The header, the pins line, a blank, nine rows of drawing, a blank.
        EXPECT_EQ(rows[12], "");
        std::vector<std::string> expected;
        for (const std::string& note : c.notes) expected.push_back(indent + note);
        EXPECT_EQ(std::vector<std::string>(rows.begin() + 13, rows.end() - 4), expected);
        EXPECT_EQ(std::vector<std::string>(rows.end() - 4, rows.end()),
                  (std::vector<std::string>{"", closing[0], closing[1], closing[2]}));
    }
}

}  // namespace
}  // namespace harnex
