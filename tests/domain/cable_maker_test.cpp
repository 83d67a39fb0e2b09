/*
 * Checks make_cable in two ways. The sweeps take every ordered pair of a set of ports, ask
 * cabling_obstacles first, and hold each cable made to general rules: no faults, and no pin used
 * twice. The table then compares the exact nets for chosen pairs, where several right cables may
 * exist and one is wanted. In both, a device record goes through read_device_pins before anything
 * else looks at it.
 */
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

// The product field has a fixed width and is padded with blanks, so its size gives the length and
// no terminator is needed. For a field of blanks only, find_last_not_of returns npos, npos + 1
// wraps to 0, and the name comes out empty.
std::string name_of(const device_record& record) {
    std::string name(record.product, sizeof record.product);
    return name.erase(name.find_last_not_of(' ') + 1);
}

// A pin wired into two nets joins them: whatever the nets say apart, the
// copper makes them one.
void expect_each_pin_once(const std::vector<net>& nets) {
    // One set serves all the nets, so a pin listed twice within one net fails too. The text of a
    // pin starts with its side, which keeps L2 and R2 apart.
    std::set<std::string> seen;
    for (const net& wires : nets)
        for (const pin_ref& pin : wires)
            EXPECT_TRUE(seen.insert(pin_text(pin)).second)
                << pin_text(pin) << " is in two nets of " << cable_text(nets);
}

// Every ordered pair that some cable can serve gets a cable with no fault;
// returns how many pairs were cabled.
int check_every_pair(const std::vector<device_record>& devices) {
    int cabled = 0;
    // Each device also meets itself, and each pair comes in both orders, because the two sides may
    // be wired differently: 19 ports give 361 pairs.
    for (const device_record& first : devices)
        for (const device_record& second : devices) {
            SCOPED_TRACE(name_of(first) + " | " + name_of(second));
            const device_pins left = read_device_pins(first), right = read_device_pins(second);
            // A refused pair is skipped without a failure, so a caller must check by itself that
            // not too many are refused.
            if (!cabling_obstacles(left, right).empty()) continue;
            const std::vector<net> cable = make_cable(left, right);
            // Comparing with an empty list, rather than calling empty(), makes a failure print the
            // faults themselves.
            EXPECT_EQ(cable_faults(left, right, cable), std::vector<std::string>{})
                << cable_text(cable);
            expect_each_pin_once(cable);
            ++cabled;
        }
    return cabled;
}

// A port added here meets all the others in the sweep, and must also fit the rule for refusals in
// the test that uses this list.
std::vector<device_record> textbook_ports() {
    return {pc_db25(),           pc_9pin(),           external_modem(),     dce_host_port(),
            printer_busy_on_4(), printer_busy_on_11(), printer_busy_on_19(), printer_busy_on_20(),
            xon_printer(),       full_terminal(),      plain_terminal(),     synchronous_modem(),
            three_wire_console(), synchronous_terminal(), modem_with_loop_tests(),
            old_names_port(),    printer_steady_rts(), printer_busy_on_11_needs_dsr(),
            rts_cts_port()};
}

TEST(cable_maker_test, every_pair_of_starter_devices_gets_a_right_cable) {
    const std::vector<device_record> devices = testing::starter_devices();
    ASSERT_FALSE(devices.empty());
    // Most pairs can be cabled: two printers are the commonest refusal.
    const int cabled = check_every_pair(devices);
    // The limit is half of all ordered pairs: with 10 devices, at least 51 of the 100 must be
    // cabled.
    EXPECT_GT(cabled, static_cast<int>(devices.size() * devices.size()) / 2);
}

TEST(cable_maker_test, every_pair_of_textbook_ports_gets_a_right_cable) {
    const std::vector<device_record> ports = textbook_ports();
    // The count is not needed here, since the loops below check for each pair whether it may be
    // refused.
    check_every_pair(ports);
    // Only two printers or terminals are refused, and a printer that only
    // its own busy line could turn on, with a port that drives nothing.
    const std::set<std::string> waits_on_itself = {"Printer busy on 4", "Printer busy on 20"};
    // These sets hold product names as name_of gives them, so renaming a port in its fixture
    // silently takes it out of the rule.
    const std::set<std::string> drives_nothing = {"Three-wire", "Old names"};
    for (const device_record& left : ports)
        for (const device_record& right : ports) {
            const bool both_peripherals = left.pin_config[0] == 'P' && right.pin_config[0] == 'P';
            // Either port may be the one on the left, so the rule is tried both ways round.
            const bool busy_alone =
                (waits_on_itself.count(name_of(left)) && drives_nothing.count(name_of(right))) ||
                (waits_on_itself.count(name_of(right)) && drives_nothing.count(name_of(left)));
            // This fails on a refusal too many as well as on one too few.
            EXPECT_EQ(cabling_obstacles(read_device_pins(left), read_device_pins(right)).empty(),
                      !both_peripherals && !busy_alone)
                << name_of(left) << " | " << name_of(right);
        }
}

TEST(cable_maker_test, textbook_cables) {
    // 'F' marks a pin that the port drives, 'T' one that it reads, and 'N' the ground. Pins 5 and
    // 7 carry other signals than on the PC, so the cable must go by signal: L7-R5 for ground, and
    // L6-L8-R7 for DTR.
    const device_record ground_on_5 =
        port_record("Ground on 5", "C16",
                    {{2, "RD", 'T'}, {3, "TD", 'F'}, {4, "RTS", 'F'}, {5, "SG", 'N'},
                     {7, "DTR", 'F'}, {8, "CTS", 'T'}});
    // Apart from its data, this modem drives only RI. The PC's pins 5, 6 and 8 must therefore be
    // fed by its own outputs, as L4-L5 and L6-L8-L20-R20, while RI still goes straight to L22.
    const device_record ring_only_modem =
        port_record("Ring-only modem", "C14",
                    {{2, "TD", 'T'}, {3, "RD", 'F'}, {7, "SG", 'N'}, {20, "DTR", 'T'},
                     {22, "RI", 'F'}});
    // These are copies, so a pin added to one does not reach the rows that call the fixture
    // function again.
    device_record secondary_printer = printer_busy_on_19();
    device_record secondary_modem = external_modem();
    set_pin(secondary_modem, 19, "SRTS", 'T');
    device_record remote_loopback_pc = pc_db25();
    set_pin(remote_loopback_pc, 21, "RL", 'F');
    // The nets are compared as one text, so their order counts: the two data wires, the ground,
    // then the rest by rising first pin, with left pins before right ones in each net. In the full
    // null modem, L6-L8-R20 means that the right side's DTR feeds both DSR and DCD on the left.
    struct case_t {
        const char* what;
        device_record left, right;
        const char* cable;
    } cases[] = {
        {"a PC and a modem: straight, the same signal pin for pin", pc_db25(), external_modem(),
         "L2-R2 L3-R3 L7-R7 L4-R4 L5-R5 L6-R6 L8-R8 L20-R20 L22-R22"},
        {"the 9-pin port through its adapter", pc_9pin(), external_modem(),
         "L2-R2 L3-R3 L7-R7 L4-R4 L5-R5 L6-R6 L8-R8 L20-R20 L22-R22"},
        {"the modem on the left", external_modem(), pc_db25(),
         "L2-R2 L3-R3 L7-R7 L4-R4 L5-R5 L6-R6 L8-R8 L20-R20 L22-R22"},
        {"two PCs: the full null modem", pc_db25(), pc_9pin(),
         "L2-R3 L3-R2 L7-R7 L4-R5 L5-R4 L6-L8-R20 L20-R6-R8"},
        {"a DCE-wired host port takes a PC straight", pc_db25(), dce_host_port(),
         "L2-R2 L3-R3 L7-R7 L5-R5 L6-R6 L8-R8 L20-R20"},
        {"busy on 20 drives CTS, DSR and DCD", pc_db25(), printer_busy_on_20(),
         "L2-R3 L3-R2 L7-R7 L5-L6-L8-R20 L20-R6"},
        {"the printer chosen on the left", printer_busy_on_20(), pc_db25(),
         "L2-R3 L3-R2 L7-R7 L6-R20 L20-R5-R6-R8"},
        {"busy on 11", pc_db25(), printer_busy_on_11(),
         "L2-R3 L3-R2 L7-R7 L4-R5 L5-L6-L8-R11 L20-R6-R8"},
        {"busy on 4", pc_db25(), printer_busy_on_4(), "L2-R3 L3-R2 L7-R7 L4-R5 L5-L6-L8-R4"},
        {"busy on 19 to a PC", pc_db25(), secondary_printer,
         "L2-R3 L3-R2 L7-R7 L4-R5 L5-L6-L8-R19 L20-R6-R8"},
        {"busy on SRTS to the modem's SRTS, the rest straight", secondary_modem,
         secondary_printer, "L2-R2 L3-R3 L7-R7 L4-R4 L5-R5 L6-R6 L8-R8 L19-R19 L20-R20"},
        {"ground and DTR moved to 5 and 7", pc_db25(), ground_on_5,
         "L2-R2 L3-R3 L7-R5 L4-R8 L5-R4 L6-L8-R7"},
        {"an XON/XOFF printer: the PC loops its own handshake", pc_db25(), xon_printer(),
         "L2-R3 L3-R2 L7-R7 L4-L5 L6-L8-L20"},
        {"a modem and a terminal: straight", external_modem(), plain_terminal(),
         "L2-R2 L3-R3 L7-R7 L4-R4 L5-R5 L6-R6 L8-R8 L20-R20"},
        {"a modem and a printer busy on DTR: busy to RTS, DTR from the modem's DSR",
         external_modem(), printer_busy_on_20(), "L2-R2 L3-R3 L7-R7 L4-R20 L6-L20-R6"},
        {"a terminal busy on DTR behind a modem: busy to RTS, the terminal's RTS to DTR, its "
         "CTS from the modem's DSR, not from the CTS that answers the busy line",
         external_modem(), full_terminal(), "L2-R2 L3-R3 L7-R7 L4-R20 L6-R5-R6 L8-R8 L20-R4"},
        {"the printer's DSR from the other side's steady RTS, not from its busy line",
         rts_cts_port(), printer_busy_on_11_needs_dsr(), "L2-R3 L3-R2 L7-R7 L4-R6 L5-R11"},
        {"the printer's DSR from its own steady RTS where the other side has nothing",
         three_wire_console(), printer_steady_rts(), "L2-R3 L3-R2 L7-R7 R4-R6"},
        {"the other side's RTS before a loop of the PC's own", rts_cts_port(), pc_db25(),
         "L2-R3 L3-R2 L7-R7 L4-R5-R6-R8 L5-R4"},
        {"two synchronous terminals: each one's ETC to the other's RC", synchronous_terminal(),
         synchronous_terminal(),
         "L2-R3 L3-R2 L7-R7 L4-R5 L5-R4 L6-L8-R20 L17-R24 L20-R6-R8 L24-R17"},
        {"two synchronous modems: each one's RC to the other's ETC", synchronous_modem(),
         synchronous_modem(), "L2-R3 L3-R2 L7-R7 L4-R5 L6-R4-R20 L17-R24 L20-R6 L24-R17"},
        {"loop-test inputs left open", pc_db25(), modem_with_loop_tests(),
         "L2-R2 L3-R3 L7-R7 L4-R4 L5-R5 L6-R6 L8-R8 L20-R20 L22-R22"},
        {"old names left open: the PC loops its own handshake", pc_db25(), old_names_port(),
         "L2-R3 L3-R2 L7-R7 L4-L5 L6-L8-L20"},
        {"an unknown input from the other side's output of its name", remote_loopback_pc,
         modem_with_loop_tests(),
         "L2-R2 L3-R3 L7-R7 L4-R4 L5-R5 L6-R6 L8-R8 L20-R20 L21-R21 L22-R22"},
        {"a synchronous modem: its clock input stays open", pc_db25(), synchronous_modem(),
         "L2-R2 L3-R3 L7-R7 L4-R4 L5-R5 L6-R6 L8-R8 L20-R20"},
        {"clocks from the clocks of the other side", synchronous_terminal(), synchronous_modem(),
         "L2-R2 L3-R3 L7-R7 L4-R4 L5-R5 L6-R6 L8-R8 L15-R15 L17-R17 L20-R20 L24-R24"},
        {"two modems: one RTS from the other's CTS, the rest from DSR", external_modem(),
         external_modem(), "L2-R3 L3-R2 L7-R7 L4-R5 L6-R4-R20 L20-R6"},
        {"RI holds no input on: the PC loops its own handshake", pc_db25(), ring_only_modem,
         "L2-R2 L3-R3 L7-R7 L4-L5 L6-L8-L20-R20 L22-R22"},

    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(cable_text(make_cable(read_device_pins(c.left), read_device_pins(c.right))),
                  c.cable);
    }
}

// A FLOW CTRL field may name the data pin that carries XON/XOFF; that is no
// busy line, and the data wire must stay alone.
TEST(cable_maker_test, a_flow_field_naming_a_data_pin) {
    // Pin 2 is the printer's data output and also the pin its flow field names. Taken for a busy
    // line, it would feed the PC's CTS, DSR and DCD, as pin 11 does in L5-L6-L8-R11, and tie them
    // to the data wire L3-R2.
    const device_record printer = port_record(
        "XOFF on 2", "P06", {{2, "TD", 'F'}, {3, "RD", 'T'}, {7, "SG", 'N'}}, "2", "YES");
    const std::vector<net> cable =
        make_cable(read_device_pins(pc_db25()), read_device_pins(printer));
    expect_each_pin_once(cable);
    // The result is the same cable as for the XON/XOFF printer in the table: the PC's handshake
    // inputs are fed by its own outputs.
    EXPECT_EQ(cable_text(cable), "L2-R3 L3-R2 L7-R7 L4-L5 L6-L8-L20");
}

}  // namespace
}  // namespace harnex
