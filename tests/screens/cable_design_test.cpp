// The design screen for two records: the standard diagram where it suits
// them, a cable made for them where it does not, the reasons where no cable
// can serve them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "screens/cable.h"
#include "domain/port_fixture.h"
#include "console/windows.h"
#include "support/test_support.h"

namespace harnex {
namespace {

using namespace harnex::testing;

const std::string indent(21, ' ');
const std::string pins_line = std::string(15, ' ') + "pins" + std::string(31, ' ') + "pins";
const std::vector<std::string> closing = {
    "", "Press Shift-PrtSc for a printout of this cable design.",
    "Press any key to continue or press F1 for special notes on connections",
    "involving modems to computers or synchronous connections."};

std::vector<std::string> screen_lines() {
    std::vector<std::string> lines;
    for (int row = 0; row < 25; ++row) lines.push_back(screen_line(row));
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

// The rows a made cable takes: its drawing behind 21 blanks, a blank row,
// the marker and the other notes, then the closing lines.
std::vector<std::string> made_cable_rows(const std::string& header, const char* nets,
                                         const std::string& marker,
                                         const std::vector<std::string>& notes = {}) {
    wiring_diagram cable;
    cable.nets = nets_of(nets);
    cable.notes = notes;
    cable.notes.insert(cable.notes.begin(), marker);
    std::vector<std::string> rows = {header, pins_line, ""};
    for (const std::string& line : draw_diagram(cable))
        rows.push_back(line.empty() ? "" : indent + line);
    rows.insert(rows.end(), closing.begin(), closing.end());
    return rows;
}

class cable_design_test : public console_test {
protected:
    void SetUp() override {
        console_test::SetUp();
        copy_data_file("hookup.txt");
        copy_data_file("hookup.x");
    }

    int design(const device_record& first, const device_record& second) {
        win_init();
        return show_cable_design(first, second, main_window);
    }
};

TEST_F(cable_design_test, a_standard_diagram_that_suits_is_shown_as_before) {
    // G07 serves a PC with a printer busy on RTS as its record says.
    const device_record pc = pc_db25(), printer = printer_busy_on_4();
    for (const bool printer_first : {false, true}) {
        SCOPED_TRACE(printer_first ? "printer first" : "PC first");
        const device_record& first = printer_first ? printer : pc;
        const device_record& second = printer_first ? pc : printer;
        win_init();
        ASSERT_EQ(show_hookup(std::string(first.pin_config, 3).c_str(),
                              std::string(second.pin_config, 3).c_str(),
                              std::string(first.product, 35).c_str(),
                              std::string(second.product, 35).c_str(), main_window),
                  1);
        const std::string standard = screen_text();
        EXPECT_NE(standard.find(indent), std::string::npos);  // a drawing, not a message
        EXPECT_EQ(design(first, second), 1);
        EXPECT_EQ(screen_text(), standard);
        EXPECT_EQ(screen_text().find("Made for"), std::string::npos);
    }
}

TEST_F(cable_design_test, a_pair_the_standard_diagram_does_not_suit_gets_a_made_cable) {
    // G12 is the straight modem cable, but this modem has no DCD: the PC's
    // DCD input would be left open, so the made cable drives it from the
    // modem's CTS.
    device_record modem = external_modem();
    set_pin(modem, 8, "", ' ');
    EXPECT_EQ(design(pc_db25(), modem), 1);
    const std::string header =
        std::string(14, ' ') + "PC DB25" + std::string(14 + 10, ' ') + "External modem";
    EXPECT_EQ(screen_lines(),
              made_cable_rows(header, "L2-R2 L3-R3 L7-R7 L4-R4 L5-L8-R5 L6-R6 L20-R20 L22-R22",
                              "Made for these two devices: diagram G12 does not suit them."));
    EXPECT_EQ(win_cursor_col(main_window), static_cast<int>(closing.back().size()));
}

TEST_F(cable_design_test, codes_without_a_standard_diagram_still_get_a_made_cable) {
    // Chosen first, a printer stored without a code, known by its busy
    // line, still goes on the right.
    device_record uncoded_printer = printer_busy_on_20();
    set_field(uncoded_printer.pin_config, "   ");
    EXPECT_EQ(design(uncoded_printer, pc_db25()), 1);
    const std::string header =
        std::string(14, ' ') + "PC DB25" + std::string(14 + 8, ' ') + "Printer busy on 20";
    EXPECT_EQ(screen_lines(),
              made_cable_rows(header, "L2-R3 L3-R2 L7-R7 L5-L6-L8-R20 L20-R6",
                              "Made for these two devices: no standard diagram suits.",
                              {"The busy line 20 (DTR) of the right device paces the other."}));

    // Two computers whose table entry is 0.
    device_record one = pc_db25(), two = pc_db25();
    set_field(one.pin_config, "C13");
    set_field(two.pin_config, "C13");
    set_field(two.product, "Second PC");
    EXPECT_EQ(design(one, two), 1);
    const std::vector<std::string> rows = screen_lines();
    EXPECT_NE(std::find(rows.begin(), rows.end(),
                        indent + "Made for these two devices: no standard diagram suits."),
              rows.end());
}

TEST_F(cable_design_test, a_pair_no_cable_can_serve_gets_the_message_and_the_reasons) {
    const device_record coupler = port_record(
        "Coupler", "C12",
        {{1, "PG", 'N'}, {2, "TD", 'T'}, {3, "RD", 'F'}, {7, "SG", 'N'}, {20, "DTR", 'T'}});
    const device_record waits_for_cts = port_record(
        "Waits for CTS", "C13", {{2, "TD", 'F'}, {3, "RD", 'T'}, {5, "CTS", 'T'}, {7, "SG", 'N'}});
    EXPECT_EQ(design(coupler, waits_for_cts), 0);
    EXPECT_EQ(screen_lines(),
              (std::vector<std::string>{
                  "There are not enough control signals present to allow the",
                  "interface to function properly.  Please consult your vendor", "for advice.",
                  "Nothing in either device can drive pin 20 (DTR) of the left device.",
                  "Nothing in either device can drive pin 5 (CTS) of the right device."}));

    // The tables give a diagram, but the computer has no ground to join.
    const device_record no_ground = port_record(
        "No ground", "C01", {{2, "TD", 'F'}, {3, "RD", 'T'}, {7, "DTR", 'F'}});
    EXPECT_EQ(design(printer_busy_on_20(), no_ground), 0);
    EXPECT_EQ(screen_lines(),
              (std::vector<std::string>{
                  "There are not enough control signals present to allow the",
                  "interface to function properly.  Please consult your vendor", "for advice.",
                  "The left device has no signal ground."}));

    // Two printers: the tables' message alone.
    EXPECT_EQ(design(xon_printer(), printer_busy_on_20()), 0);
    EXPECT_EQ(screen_lines(),
              (std::vector<std::string>{"We are sorry but that configuration cannot be cabled",
                                        "together."}));
}

}  // namespace
}  // namespace harnex
