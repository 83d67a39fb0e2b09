#include "domain/pair_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "domain/port_fixture.h"

namespace harnex {
namespace {

using testing::external_modem;
using testing::nets_of;
using testing::pc_db25;
using testing::port_record;
using testing::printer_busy_on_20;

using faults = std::vector<std::string>;

// Three wires and nothing else.
device_record three_wire_computer() {
    return port_record("Three-wire", "C06", {{2, "TD", 'F'}, {3, "RD", 'T'}, {7, "SG", 'N'}});
}

// Ground on pin 5 and a signal on pin 7, as some home computers' adapters.
device_record ground_on_5() {
    return port_record("Ground on 5", "C16",
                       {{2, "RD", 'T'}, {3, "TD", 'F'}, {4, "RTS", 'F'}, {5, "SG", 'N'},
                        {7, "DTR", 'F'}, {8, "CTS", 'T'}});
}

constexpr const char* straight = "L1-R1 L2-R2 L3-R3 L4-R4 L5-R5 L6-R6 L7-R7 L8-R8 L20-R20 L22-R22";
constexpr const char* null_modem = "L2-R3 L3-R2 L7-R7 L4-R5 L5-R4 L6-L8-R20 L20-R6-R8";

TEST(pair_check_test, one_fault_for_each_rule_broken) {
    struct case_t {
        const char* what;
        device_record left, right;
        const char* cable;
        faults expected;
    } cases[] = {
        {"clean: the textbook straight cable, frame grounds joined", pc_db25(), external_modem(),
         straight, {}},
        {"clean: the full null modem, ring indicators left open", pc_db25(), pc_db25(), null_modem,
         {}},
        {"clean: a three-wire computer need not see the busy line", three_wire_computer(),
         printer_busy_on_20(), "L2-R3 L3-R2 L7-R7 R6-R20", {}},
        {"clean: the busy line on the left", printer_busy_on_20(), pc_db25(),
         "L2-R3 L3-R2 L7-R7 L6-R20 L20-R5-R6-R8", {}},
        {"clean: ground found by name off pin 7", pc_db25(), ground_on_5(),
         "L2-R2 L3-R3 L7-R5 L4-R8 L5-R4 L6-L8-R7", {}},

        {"a pin in two nets joins them", pc_db25(), external_modem(),
         "L2-R2 L3-R3 L7-R7 L4-R4 L5-R5 L6-R6 L8-R8 L20-R20 L22-R22-R6",
         {"Pin 6 (DSR) of the right device is in two nets.",
          "Two outputs, pin 22 (RI) of the right device and pin 6 (DSR) of the right device, are "
          "joined."}},
        {"signal grounds not joined", pc_db25(), external_modem(),
         "L2-R2 L3-R3 L4-R4 L5-R5 L6-R6 L8-R8 L20-R20 L22-R22",
         {"The signal grounds, pin 7 (SG) of the left device and pin 7 (SG) of the right device, "
          "are not joined."}},
        {"pin 7 taken for ground where it carries a signal", pc_db25(), ground_on_5(),
         "L2-R2 L3-R3 L7-R7 L4-R8 L5-R4 L6-L8-R5",
         {"The signal grounds, pin 7 (SG) of the left device and pin 5 (SG) of the right device, "
          "are not joined.",
          "Ground pin 7 (SG) of the left device is joined to pin 7 (DTR) of the right device.",
          "Ground pin 5 (SG) of the right device is joined to pin 6 (DSR) of the left device.",
          "Nothing drives pin 6 (DSR) of the left device.",
          "Nothing drives pin 8 (DCD) of the left device."}},
        {"signal ground tied to a signal", pc_db25(), external_modem(),
         "L1-R1 L2-R2 L3-R3 L4-R4 L5-R5 L6-R6 L7-R7-R22 L8-R8 L20-R20",
         {"Ground pin 7 (SG) of the left device is joined to pin 22 (RI) of the right device."}},
        {"frame ground tied to a signal", pc_db25(), external_modem(),
         "L1-L22-R22 L2-R2 L3-R3 L4-R4 L5-R5 L6-R6 L7-R7 L8-R8 L20-R20",
         {"Ground pin 1 (PG) of the left device is joined to pin 22 (RI) of the left device."}},
        {"data crossed where it must go straight", pc_db25(), external_modem(),
         "L2-R3 L3-R2 L4-R4 L5-R5 L6-R6 L7-R7 L8-R8 L20-R20 L22-R22",
         {"Data from pin 2 (TD) of the left device does not reach pin 2 (TD) of the right device "
          "alone.",
          "Data from pin 3 (RD) of the right device does not reach pin 3 (RD) of the left device "
          "alone.",
          "Two outputs, pin 2 (TD) of the left device and pin 3 (RD) of the right device, are "
          "joined."}},
        {"data straight where it must cross", pc_db25(), pc_db25(),
         "L2-R2 L3-R3 L7-R7 L4-R5 L5-R4 L6-L8-R20 L20-R6-R8",
         {"Data from pin 2 (TD) of the left device does not reach pin 3 (RD) of the right device "
          "alone.",
          "Data from pin 2 (TD) of the right device does not reach pin 3 (RD) of the left device "
          "alone.",
          "Two outputs, pin 2 (TD) of the left device and pin 2 (TD) of the right device, are "
          "joined."}},
        {"another input on the data line", pc_db25(), external_modem(),
         "L1-R1 L2-R2-L22 L3-R3 L4-R4 L5-R5 L6-R6 L7-R7 L8-R8 L20-R20",
         {"Data from pin 2 (TD) of the left device does not reach pin 2 (TD) of the right device "
          "alone."}},
        {"two outputs in one net", pc_db25(), external_modem(),
         "L1-R1 L2-R2 L3-R3 L4-R4 L5-L6-R5-R6 L7-R7 L8-R8 L20-R20 L22-R22",
         {"Two outputs, pin 5 (CTS) of the right device and pin 6 (DSR) of the right device, are "
          "joined."}},
        {"an input left open on the left", pc_db25(), external_modem(),
         "L1-R1 L2-R2 L3-R3 L4-R4 L5-R5 L6-R6 L7-R7 L20-R20 L22-R22",
         {"Nothing drives pin 8 (DCD) of the left device."}},
        {"inputs joined to inputs only", pc_db25(), external_modem(),
         "L1-R1 L2-R2 L3-R3 L4-R4 L5-L6-L8 L7-R7 L20-R20 L22-R22",
         {"Nothing drives pin 5 (CTS) of the left device.",
          "Nothing drives pin 6 (DSR) of the left device.",
          "Nothing drives pin 8 (DCD) of the left device."}},
        {"an input of the right left open", pc_db25(), external_modem(),
         "L1-R1 L2-R2 L3-R3 L5-R5 L6-R6 L7-R7 L8-R8 L20-R20 L22-R22",
         {"Nothing drives pin 4 (RTS) of the right device."}},
        {"busy line reaching no computer input", pc_db25(), printer_busy_on_20(),
         "L2-R3 L3-R2 L7-R7 L4-L5 L6-L8-L20-R6",
         {"Busy pin 20 (DTR) of the right device reaches no input of the left device."}},
        {"busy line reaching the ring indicator only", pc_db25(), printer_busy_on_20(),
         "L2-R3 L3-R2 L7-R7 L4-L5 L6-L8-L20-R6 L22-R20",
         {"Busy pin 20 (DTR) of the right device reaches no input of the left device."}},
        {"busy line on the left reaching nothing", printer_busy_on_20(), pc_db25(),
         "L2-R3 L3-R2 L7-R7 L6-R6-R8-R20 R4-R5",
         {"Busy pin 20 (DTR) of the left device reaches no input of the right device."}},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ": " + c.cable);
        EXPECT_EQ(cable_faults(c.left, c.right, nets_of(c.cable)), c.expected);
    }
}

TEST(pair_check_test, a_side_without_signal_ground_fails_every_cable) {
    device_record no_ground =
        port_record("No ground", "C06", {{2, "TD", 'F'}, {3, "RD", 'T'}, {7, "DTR", 'F'}});
    EXPECT_EQ(cable_faults(no_ground, three_wire_computer(), nets_of("L2-R3 L3-R2 L7-R7")),
              (faults{"The left device has no signal ground.",
                      "Ground pin 7 (SG) of the right device is joined to pin 7 (DTR) of the left "
                      "device."}));
    EXPECT_EQ(cable_faults(three_wire_computer(), no_ground, nets_of("L2-R3 L3-R2")),
              (faults{"The right device has no signal ground."}));
}

TEST(pair_check_test, pairs_that_no_cable_can_serve) {
    device_record no_ground =
        port_record("No ground", "C06", {{2, "TD", 'F'}, {3, "RD", 'T'}, {7, "DTR", 'F'}});
    device_record listens_on_3 = port_record("Listener", "C06", {{3, "RD", 'T'}, {7, "SG", 'N'}});
    device_record listens_on_2 = port_record("Listener", "C06", {{2, "TD", 'T'}, {7, "SG", 'N'}});
    // A DCE that reads DTR and drives nothing but data, and a DTE that waits
    // for CTS and drives nothing but data.
    device_record reads_dtr =
        port_record("Coupler", "C12",
                    {{1, "PG", 'N'}, {2, "TD", 'T'}, {3, "RD", 'F'}, {7, "SG", 'N'},
                     {20, "DTR", 'T'}});
    device_record reads_cts = port_record(
        "Waits for CTS", "C13", {{2, "TD", 'F'}, {3, "RD", 'T'}, {5, "CTS", 'T'}, {7, "SG", 'N'}});
    device_record printer = testing::xon_printer();
    // A printer known by its busy line alone, its code left blank.
    device_record uncoded = printer_busy_on_20();
    testing::set_field(uncoded.pin_config, "   ");

    struct case_t {
        const char* what;
        device_record left, right;
        faults expected;
    } cases[] = {
        {"cabled", pc_db25(), external_modem(), {}},
        {"cabled by loops on its own side", pc_db25(), three_wire_computer(), {}},
        {"no signal ground on the right", three_wire_computer(), no_ground,
         {"The right device has no signal ground."}},
        {"no signal ground on the left", no_ground, pc_db25(),
         {"The left device has no signal ground."}},
        {"neither sends what the other receives", listens_on_3, listens_on_2,
         {"No data can pass: neither device sends what the other receives."}},
        {"inputs with nothing to drive them", reads_dtr, reads_cts,
         {"Nothing in either device can drive pin 20 (DTR) of the left device.",
          "Nothing in either device can drive pin 5 (CTS) of the right device."}},
        {"two printers", printer, printer_busy_on_20(),
         {"Both devices are printers or terminals."}},
        {"a printer known by its busy line", uncoded, printer,
         {"Both devices are printers or terminals."}},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(cabling_obstacles(c.left, c.right), c.expected);
    }
}

}  // namespace
}  // namespace harnex
