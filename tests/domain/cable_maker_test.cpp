#include "domain/cable_maker.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "domain/cable_plan.h"
#include "domain/pair_check.h"
#include "domain/port_fixture.h"
#include "support/shipped_data.h"

namespace harnex {
namespace {

using namespace harnex::testing;

std::string name_of(const device_record& record) {
    std::string name(record.product, sizeof record.product);
    return name.erase(name.find_last_not_of(' ') + 1);
}

// The drawing of a cable, with the longest marker line a made cable gets
// on the design screen, within a diagram's room on the screen.
void expect_fits(wiring_diagram cable) {
    cable.notes.insert(cable.notes.begin(),
                       "Made for these two devices: diagram G00 does not suit them.");
    const std::vector<std::string> lines = draw_diagram(cable);
    EXPECT_LE(lines.size(), 18u) << cable_text(cable.nets);
    for (const std::string& line : lines) EXPECT_LE(line.size(), 59u) << line;
}

// A pin wired into two nets joins them: whatever the nets say apart, the
// copper makes them one.
void expect_each_pin_once(const std::vector<net>& nets) {
    std::set<std::string> seen;
    for (const net& wires : nets)
        for (const pin_ref& pin : wires)
            EXPECT_TRUE(seen.insert(pin_text(pin)).second)
                << pin_text(pin) << " is in two nets of " << cable_text(nets);
}

// Every ordered pair that some cable can serve gets a cable with no fault
// that fits the screen; returns how many pairs were cabled.
int check_every_pair(const std::vector<device_record>& devices) {
    int cabled = 0;
    for (const device_record& left : devices)
        for (const device_record& right : devices) {
            SCOPED_TRACE(name_of(left) + " | " + name_of(right));
            if (!cabling_obstacles(left, right).empty()) continue;
            const wiring_diagram cable = make_cable(left, right);
            EXPECT_EQ(cable_faults(left, right, cable.nets), std::vector<std::string>{})
                << cable_text(cable.nets);
            expect_each_pin_once(cable.nets);
            expect_fits(cable);
            ++cabled;
        }
    return cabled;
}

std::vector<device_record> textbook_ports() {
    return {pc_db25(),           pc_9pin(),           external_modem(),     dce_host_port(),
            printer_busy_on_4(), printer_busy_on_11(), printer_busy_on_19(), printer_busy_on_20(),
            xon_printer(),       full_terminal()};
}

TEST(cable_maker_test, every_pair_of_starter_devices_gets_a_right_cable) {
    const std::vector<device_record> devices = testing::starter_devices();
    ASSERT_FALSE(devices.empty());
    // Most pairs can be cabled: two printers are the commonest refusal.
    const int cabled = check_every_pair(devices);
    EXPECT_GT(cabled, static_cast<int>(devices.size() * devices.size()) / 2);
}

TEST(cable_maker_test, every_pair_of_textbook_ports_gets_a_right_cable) {
    const std::vector<device_record> ports = textbook_ports();
    check_every_pair(ports);
    // Only two printers or terminals are refused.
    for (const device_record& left : ports)
        for (const device_record& right : ports) {
            const bool both_peripherals = left.pin_config[0] == 'P' && right.pin_config[0] == 'P';
            EXPECT_EQ(cabling_obstacles(left, right).empty(), !both_peripherals)
                << name_of(left) << " | " << name_of(right);
        }
}

TEST(cable_maker_test, textbook_cables) {
    const device_record no_xon_printer =
        port_record("Printer without XON", "P06", {{2, "TD", 'F'}, {3, "RD", 'T'}, {7, "SG", 'N'}},
                    "", "NO");
    const device_record three_wire =
        port_record("Three-wire", "C06", {{2, "TD", 'F'}, {3, "RD", 'T'}, {7, "SG", 'N'}});
    const device_record ground_on_5 =
        port_record("Ground on 5", "C16",
                    {{2, "RD", 'T'}, {3, "TD", 'F'}, {4, "RTS", 'F'}, {5, "SG", 'N'},
                     {7, "DTR", 'F'}, {8, "CTS", 'T'}});
    const device_record ring_only_modem =
        port_record("Ring-only modem", "C14",
                    {{2, "TD", 'T'}, {3, "RD", 'F'}, {7, "SG", 'N'}, {20, "DTR", 'T'},
                     {22, "RI", 'F'}});
    const device_record modem_without_outputs =
        port_record("Modem", "C12", {{2, "TD", 'T'}, {3, "RD", 'F'}, {4, "RTS", 'T'},
                                     {5, "CTS", 'F'}, {7, "SG", 'N'}});
    const std::vector<std::string> pc_loops = {
        "Left-side loop: 4 (RTS) turns on 5 (CTS).",
        "Left-side loop: 20 (DTR) turns on 6 (DSR) and 8 (DCD)."};
    struct case_t {
        const char* what;
        device_record left, right;
        const char* cable;
        std::vector<std::string> notes;
    } cases[] = {
        {"a PC and a modem: straight, the same signal pin for pin", pc_db25(), external_modem(),
         "L2-R2 L3-R3 L7-R7 L4-R4 L5-R5 L6-R6 L8-R8 L20-R20 L22-R22", {}},
        {"the 9-pin port through its adapter", pc_9pin(), external_modem(),
         "L2-R2 L3-R3 L7-R7 L4-R4 L5-R5 L6-R6 L8-R8 L20-R20 L22-R22", {}},
        {"the modem on the left", external_modem(), pc_db25(),
         "L2-R2 L3-R3 L7-R7 L4-R4 L5-R5 L6-R6 L8-R8 L20-R20 L22-R22", {}},
        {"two PCs: the full null modem", pc_db25(), pc_9pin(),
         "L2-R3 L3-R2 L7-R7 L4-R5 L5-R4 L6-L8-R20 L20-R6-R8", {}},
        {"a DCE-wired host port takes a PC straight", pc_db25(), dce_host_port(),
         "L2-R2 L3-R3 L7-R7 L5-R5 L6-R6 L8-R8 L20-R20", {}},
        {"busy on 20 drives CTS, DSR and DCD", pc_db25(), printer_busy_on_20(),
         "L2-R3 L3-R2 L7-R7 L5-L6-L8-R20 L20-R6", {}},
        {"the printer chosen on the left", printer_busy_on_20(), pc_db25(),
         "L2-R3 L3-R2 L7-R7 L6-R20 L20-R5-R6-R8", {}},
        {"busy on 11", pc_db25(), printer_busy_on_11(),
         "L2-R3 L3-R2 L7-R7 L4-R5 L5-L6-L8-R11 L20-R6-R8", {}},
        {"busy on 4", pc_db25(), printer_busy_on_4(), "L2-R3 L3-R2 L7-R7 L4-R5 L5-L6-L8-R4", {}},
        {"ground and DTR moved to 5 and 7", pc_db25(), ground_on_5,
         "L2-R2 L3-R3 L7-R5 L4-R8 L5-R4 L6-L8-R7", {}},
        {"an XON/XOFF printer: the PC loops its own handshake", pc_db25(), xon_printer(),
         "L2-R3 L3-R2 L7-R7 L4-L5 L6-L8-L20",
         {pc_loops[0], pc_loops[1],
          "No busy line can reach the computer: use XON/XOFF for the", "right device."}},
        {"a printer that does not send XON cannot be paced", pc_db25(), no_xon_printer,
         "L2-R3 L3-R2 L7-R7 L4-L5 L6-L8-L20",
         {pc_loops[0], pc_loops[1],
          "No busy line can reach the computer, and the right device",
          "does not send XON/XOFF: it cannot be paced."}},
        {"a terminal busy on 20 behind a modem: straight, the busy line on DTR",
         external_modem(), full_terminal(),
         "L2-R2 L3-R3 L7-R7 L4-R4 L5-R5 L6-R6 L8-R8 L20-R20", {}},
        {"RI holds no input on: the PC loops its own handshake", pc_db25(), ring_only_modem,
         "L2-R2 L3-R3 L7-R7 L4-L5 L6-L8-L20-R20 L22-R22",
         {pc_loops[0], pc_loops[1]}},
        {"a loop at a modem works only where it holds the output on", modem_without_outputs,
         three_wire, "L2-R2 L3-R3 L7-R7 L4-L5",
         {"Left-side loop: 5 (CTS) turns on 4 (RTS), if the device", "holds 5 (CTS) on by itself (see its switches)."}},
        {"a busy line with no computer input to reach", three_wire, printer_busy_on_20(),
         "L2-R3 L3-R2 L7-R7 R6-R20",
         {"Right-side loop: 20 (DTR) turns on 6 (DSR).",
          "No busy line can reach the computer, and the right device",
          "does not send XON/XOFF: it cannot be paced."}},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.what);
        const wiring_diagram cable = make_cable(c.left, c.right);
        EXPECT_EQ(cable_text(cable.nets), c.cable);
        EXPECT_EQ(cable.notes, c.notes);
    }
}

// A FLOW CTRL field may name the data pin that carries XON/XOFF; that is no
// busy line, and the data wire must stay alone.
TEST(cable_maker_test, a_flow_field_naming_a_data_pin) {
    const device_record printer = port_record(
        "XOFF on 2", "P06", {{2, "TD", 'F'}, {3, "RD", 'T'}, {7, "SG", 'N'}}, "2", "YES");
    const wiring_diagram cable = make_cable(pc_db25(), printer);
    expect_each_pin_once(cable.nets);
    EXPECT_EQ(cable_text(cable.nets), "L2-R3 L3-R2 L7-R7 L4-L5 L6-L8-L20");
    EXPECT_EQ(cable.notes.back(), "right device.");
}

}  // namespace
}  // namespace harnex
