/*
 * Checks the exact sentences returned by two judgements on a pair of serial devices: cable_faults
 * for one given cable, cabling_obstacles for the pair with no cable at all. Device records from
 * the fixture, some altered with set_pin, pass through read_device_pins. Cable text such as "L2-R3
 * L3-R2" passes through nets_of: a space parts two nets, a dash joins pins, and L or R names the
 * side. The answers are lists of strings compared whole, so wording, number and order all count,
 * and an empty list means nothing to report.
 */
#include "domain/pair_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "domain/port_fixture.h"

namespace harnex {
namespace {

using namespace harnex::testing;

using faults = std::vector<std::string>;

// Ground on pin 5 and a signal on pin 7, as some home computers' adapters.
device_record ground_on_5() {
    // The letter gives the direction as the device sees it: 'T' is a pin it reads, 'F' one it
    // drives, 'N' here a ground. The cable for this port joins L7-R5 and L6-L8-R7, so taking its
    // pin 7 for ground would turn a working DTR wire into a fault.
    return port_record("Ground on 5", "C16",
                       {{2, "RD", 'T'}, {3, "TD", 'F'}, {4, "RTS", 'F'}, {5, "SG", 'N'},
                        {7, "DTR", 'F'}, {8, "CTS", 'T'}});
}

// A half-duplex modem that also reads the secondary channel's request.
device_record secondary_modem() {
    device_record modem = external_modem();
    // No wire of the straight cable reaches this input, and the first test expects no fault for
    // it, whereas an open DCD on pin 8 is reported in the second.
    set_pin(modem, 19, "SRTS", 'T');
    return modem;
}

// A PC that can put the modem into remote loopback on 21.
device_record drives_remote_loopback() {
    device_record pc = pc_db25();
    // An output named RL may drive the RL input on the other side, so adding L21-R21 gives no
    // fault. The second test wires that input to RTS with L4-R4-R21, which is reported.
    set_pin(pc, 21, "RL", 'F');
    return pc;
}

// The first record becomes side L and the second side R, so swapping them without rewriting the
// cable text describes a different cable.
faults faults_of(const device_record& left, const device_record& right, std::string_view cable) {
    return cable_faults(read_device_pins(left), read_device_pins(right), nets_of(cable));
}

// Joins pins of equal number, which suits a DTE facing a DCE: the PC drives TD on 2 and the modem
// reads it on 2. Nets added to it must use other pins, or a pin would be in two nets.
constexpr const char* straight = "L1-R1 L2-R2 L3-R3 L4-R4 L5-R5 L6-R6 L7-R7 L8-R8 L20-R20 L22-R22";
// Crosses the data, RTS to CTS, and DTR to the far DSR and DCD: L20-R6-R8 lets the left DTR raise
// both on the right. It carries no clocks, so two synchronous terminals get two faults from it
// alone and none once L17-R24 and L24-R17 are added.
constexpr const char* null_modem = "L2-R3 L3-R2 L7-R7 L4-R5 L5-R4 L6-L8-R20 L20-R6-R8";

// Guards against false alarms: each cable must give an empty list although many leave pins open or
// loop signals back. With a printer busy on 20, L5-L6-L8-R20 lets the busy line hold the PC's CTS,
// DSR and DCD, while L20-R6 takes the printer's DSR from the PC, so the busy line does not feed
// its own device.
TEST(pair_check_test, the_textbook_cables_break_no_rule) {
    // Some rows are the working counterpart of a row in the next table. Two synchronous modems
    // take the left RTS from the right CTS (L4-R5) but the right RTS from the left DSR
    // (L6-R4-R20), so there is no circle; L4-R5 with L5-R4 makes one. The full terminal takes its
    // CTS from the modem's DSR, since the modem's CTS would only echo the terminal's own busy
    // line.
    struct case_t {
        const char* what;
        device_record left, right;
        // A std::string, because some cables are built by adding nets to a constant. The space
        // that starts " L21-R21" keeps it from running into the net before it.
        std::string cable;
    } cases[] = {
        {"a PC with a modem: straight, frame grounds joined", pc_db25(), external_modem(),
         straight},
        {"two PCs: the full null modem, ring indicators left open", pc_db25(), pc_db25(),
         null_modem},
        {"busy on 4 to CTS, DSR and DCD", pc_db25(), printer_busy_on_4(),
         "L2-R3 L3-R2 L7-R7 L4-R5 L5-L6-L8-R4"},
        {"busy on 11", pc_db25(), printer_busy_on_11(),
         "L2-R3 L3-R2 L7-R7 L4-R5 L5-L6-L8-R11 L20-R6-R8"},
        {"busy on the secondary request, 19", pc_db25(), printer_busy_on_19(),
         "L2-R3 L3-R2 L7-R7 L4-R5 L5-L6-L8-R19 L20-R6-R8"},
        {"busy on 20", pc_db25(), printer_busy_on_20(), "L2-R3 L3-R2 L7-R7 L5-L6-L8-R20 L20-R6"},
        {"the busy line on the left", printer_busy_on_20(), pc_db25(),
         "L2-R3 L3-R2 L7-R7 L6-R20 L20-R5-R6-R8"},
        {"a modem with a terminal: straight", external_modem(), plain_terminal(),
         "L2-R2 L3-R3 L7-R7 L4-R4 L5-R5 L6-R6 L8-R8 L20-R20"},
        {"a modem with a printer busy on DTR: busy to RTS, DTR from the modem's own DSR",
         external_modem(), printer_busy_on_20(), "L2-R2 L3-R3 L7-R7 L4-R20 L6-L20-R6"},
        {"a synchronous modem with a PC: its clock input left open", pc_db25(),
         synchronous_modem(), "L2-R2 L3-R3 L7-R7 L4-R4 L5-R5 L6-R6 L8-R8 L20-R20"},
        {"a three-wire console: the PC loops its own handshake", pc_db25(), three_wire_console(),
         "L2-R3 L3-R2 L7-R7 L4-L5 L6-L8-L20"},
        {"a three-wire console need not see the busy line", three_wire_console(),
         printer_steady_rts(), "L2-R3 L3-R2 L7-R7 R4-R6"},
        {"the printer's DSR from the other side's steady RTS", rts_cts_port(),
         printer_busy_on_11_needs_dsr(), "L2-R3 L3-R2 L7-R7 L4-R6 L5-R11"},
        {"a busy line on a modem's RTS: the terminal's CTS from the modem's DSR",
         external_modem(), full_terminal(), "L2-R2 L3-R3 L7-R7 L4-R20 L6-R5-R6 L8-R8 L20-R4"},
        {"a synchronous terminal with a synchronous modem: each clock from its own",
         synchronous_terminal(), synchronous_modem(),
         "L2-R2 L3-R3 L7-R7 L4-R4 L5-R5 L6-R6 L8-R8 L15-R15 L17-R17 L20-R20 L24-R24"},
        {"two synchronous terminals: each one's ETC to the other's RC", synchronous_terminal(),
         synchronous_terminal(), std::string(null_modem) + " L17-R24 L24-R17"},
        {"two synchronous modems back to back: each one's RC to the other's ETC",
         synchronous_modem(), synchronous_modem(),
         "L2-R3 L3-R2 L7-R7 L4-R5 L6-R4-R20 L20-R6 L17-R24 L24-R17"},
        {"loop-test inputs left open", pc_db25(), modem_with_loop_tests(), straight},
        {"remote loopback from the other side's RL", drives_remote_loopback(),
         modem_with_loop_tests(), std::string(straight) + " L21-R21"},
        {"ground found by name off pin 7", pc_db25(), ground_on_5(),
         "L2-R2 L3-R3 L7-R5 L4-R8 L5-R4 L6-L8-R7"},
        {"the secondary channel's request left open", pc_db25(), secondary_modem(), straight},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ": " + c.cable);
        EXPECT_EQ(faults_of(c.left, c.right, c.cable), faults{});
    }
}

// Expects the complete list for each cable, so an extra sentence fails a row just as a missing one
// does. One mistake can break several rules: crossing 2 and 3 between a PC and a modem joins two
// data outputs, which gives two sentences on data going astray and one on joined outputs, and it
// leaves two inputs together, which gives a fourth on a net with no output.
TEST(pair_check_test, one_fault_for_each_rule_broken) {
    struct case_t {
        const char* what;
        // Some faults run through a device and not just along a wire. A modem's CTS answers its
        // RTS, so L4-L5 leaves RTS waiting on itself. With L4-R20 and L5-R5 the terminal's busy
        // line raises the modem's RTS, the modem answers on CTS, and that reaches the terminal's
        // own CTS, although no net joins R20 to R5.
        device_record left, right;
        // Being wired is not enough; the far pin matters. L4-R22 takes the PC's RTS to the ring
        // indicator only, and the row expects the same "unused" sentence as when pin 4 is left
        // open. L22-R20 brings a busy line to RI, which counts as reaching no input that can pace
        // the PC.
        const char* cable;
        faults expected;
    } cases[] = {
        {"a pin in two nets joins them", pc_db25(), external_modem(),
         "L2-R2 L3-R3 L7-R7 L4-R4 L5-R5 L6-R6 L8-R8 L20-R20 L22-R22-R6",
         {"Pin 6 (DSR) of the right device is in two nets.",
          "Two outputs, pin 22 (RI) of the right device and pin 6 (DSR) of the right device, are "
          "joined.",
          "Pin 6 (DSR) of the right device does not drive pin 6 (DSR) of the left device, the "
          "same signal."}},
        {"signal grounds not joined", pc_db25(), external_modem(),
         "L2-R2 L3-R3 L4-R4 L5-R5 L6-R6 L8-R8 L20-R20 L22-R22",
         {"The signal grounds, pin 7 (SG) of the left device and pin 7 (SG) of the right device, "
          "are not joined."}},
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
          "joined.",
          "The net of pin 3 (RD) of the left device has no output and no ground."}},
        {"another input on the data line", pc_db25(), external_modem(),
         "L1-R1 L2-R2-L22 L3-R3 L4-R4 L5-R5 L6-R6 L7-R7 L8-R8 L20-R20",
         {"Data from pin 2 (TD) of the left device does not reach pin 2 (TD) of the right device "
          "alone."}},
        {"two outputs in one net", pc_db25(), external_modem(),
         "L1-R1 L2-R2 L3-R3 L4-R4 L5-L6-R5-R6 L7-R7 L8-R8 L20-R20 L22-R22",
         {"Two outputs, pin 5 (CTS) of the right device and pin 6 (DSR) of the right device, are "
          "joined."}},
        {"an input left open", pc_db25(), xon_printer(), "L2-R3 L3-R2 L7-R7 L4-L5 L6-L20",
         {"Nothing drives pin 8 (DCD) of the left device."}},
        {"busy line reaching the ring indicator only", pc_db25(), printer_busy_on_20(),
         "L2-R3 L3-R2 L7-R7 L4-L5 L6-L8-L20-R6 L22-R20",
         {"Busy pin 20 (DTR) of the right device reaches no input of the left device that it "
          "can pace."}},
        {"busy line on the left reaching nothing", printer_busy_on_20(), pc_db25(),
         "L2-R3 L3-R2 L7-R7 L6-R6-R8-R20 R4-R5",
         {"Busy pin 20 (DTR) of the left device reaches no input of the right device that it "
          "can pace."}},
        {"a control line not to the same signal: DCD from the modem's DSR", pc_db25(),
         external_modem(), "L1-R1 L2-R2 L3-R3 L4-R4 L5-R5 L6-L8-R6 L7-R7 L20-R20 L22-R22",
         {"Pin 8 (DCD) of the right device does not drive pin 8 (DCD) of the left device, the "
          "same signal."}},
        {"the busy line on the modem's DTR hangs up", external_modem(), printer_busy_on_20(),
         "L2-R2 L3-R3 L7-R7 L4-L20-R20 L6-R6",
         {"Busy pin 20 (DTR) of the right device is joined to pin 20 (DTR) of the left device, "
          "which hangs up whenever the busy line is off."}},
        {"a modem's RTS from its own CTS", external_modem(), three_wire_console(),
         "L2-R2 L3-R3 L7-R7 L4-L5 L6-L20",
         {"Pin 4 (RTS) of the left device waits on itself through pin 5 (CTS) of the left "
          "device."}},
        {"two modems each raising the other's RTS from its CTS", external_modem(),
         external_modem(), "L2-R3 L3-R2 L7-R7 L4-R5 L5-R4 L6-R20 L20-R6",
         {"Pin 4 (RTS) of the left device waits on itself through pin 5 (CTS) of the right "
          "device.",
          "Pin 4 (RTS) of the right device waits on itself through pin 5 (CTS) of the left "
          "device."}},
        {"a control line on a clock input", pc_db25(), synchronous_modem(),
         "L2-R2 L3-R3 L7-R7 L4-R4-R24 L5-R5 L6-R6 L8-R8 L20-R20",
         {"Clock pin 24 (ETC) of the right device is joined to pin 4 (RTS) of the left device, "
          "which is no clock of the other device."}},
        {"a busy line turning on its own DSR, the other side's RTS unused", rts_cts_port(),
         printer_busy_on_11_needs_dsr(), "L2-R3 L3-R2 L7-R7 L5-R6-R11",
         {"The busy line 11 (PB) of the right device reaches its own 6 (DSR).",
          "6 (DSR) of the right device is fed from its own side while 4 (RTS) of the left "
          "device is unused."}},
        {"a busy line turning on its own DSR, nothing steady on the other side",
         three_wire_console(), printer_busy_on_20(), "L2-R3 L3-R2 L7-R7 R6-R20",
         {"The busy line 20 (DTR) of the right device reaches its own 6 (DSR)."}},
        {"a busy line on a modem's RTS, whose CTS answers back", external_modem(),
         full_terminal(), "L2-R2 L3-R3 L7-R7 L4-R20 L5-R5 L6-R6 L8-R8 L20-R4",
         {"The busy line 20 (DTR) of the right device reaches its own 5 (CTS)."}},
        {"a synchronous terminal with a synchronous modem, no clocks wired",
         synchronous_terminal(), synchronous_modem(),
         "L1-R1 L2-R2 L3-R3 L4-R4 L5-R5 L6-R6 L7-R7 L8-R8 L20-R20",
         {"15 (TC) of the left device is not wired to 15 (TC) of the right device.",
          "17 (RC) of the left device is not wired to 17 (RC) of the right device.",
          "24 (ETC) of the right device is not wired to 24 (ETC) of the left device."}},
        {"two synchronous terminals, no clocks wired", synchronous_terminal(),
         synchronous_terminal(), null_modem,
         {"17 (RC) of the left device is not wired to 24 (ETC) of the right device.",
          "17 (RC) of the right device is not wired to 24 (ETC) of the left device."}},
        {"two synchronous modems back to back, no clocks wired", synchronous_modem(),
         synchronous_modem(), "L2-R3 L3-R2 L7-R7 L4-R5 L6-R4-R20 L20-R6",
         {"24 (ETC) of the left device is not wired to 17 (RC) of the right device.",
          "24 (ETC) of the right device is not wired to 17 (RC) of the left device."}},
        {"remote loopback on the PC's RTS", pc_db25(), modem_with_loop_tests(),
         "L1-R1 L2-R2 L3-R3 L4-R4-R21 L5-R5 L6-R6 L7-R7 L8-R8 L20-R20 L22-R22",
         {"21 (RL) of the right device is driven by 4 (RTS) of the left device, which is not "
          "its signal."}},
        {"an old name for CTS driven by RTS", old_names_port(), pc_db25(),
         "L2-R3 L3-R2 L7-R7 L5-R4 R5-R6-R8-R20",
         {"5 (CS) of the left device is driven by 4 (RTS) of the right device, which is not "
          "its signal."}},
        {"two computers, one side's RTS unused", pc_db25(), pc_db25(),
         "L2-R3 L3-R2 L7-R7 L5-L6-L8-R20 L20-R6-R8 R4-R5",
         {"5 (CTS) of the right device is fed from its own side while 4 (RTS) of the left "
          "device is unused."}},
        {"two computers, one side's RTS wired only to RI", pc_db25(), pc_db25(),
         "L2-R3 L3-R2 L7-R7 L5-L6-L8-R20 L20-R6-R8 R4-R5 L4-R22",
         {"5 (CTS) of the right device is fed from its own side while 4 (RTS) of the left "
          "device is unused."}},
        {"a wire to a pin that carries nothing", pc_db25(), external_modem(),
         "L1-R1 L2-R2 L3-R3 L4-R4 L5-R5 L6-R6 L7-R7 L8-R8 L20-R20 L22-R22-R9",
         {"Pin 9 of the right device carries nothing."}},
        {"inputs joined to inputs only", pc_db25(), external_modem(),
         "L1-R1 L2-R2 L3-R3 L4-R4 L5-L6-L8 L7-R7 L20-R20 L22-R22",
         {"Nothing drives pin 5 (CTS) of the left device.",
          "Nothing drives pin 6 (DSR) of the left device.",
          "Nothing drives pin 8 (DCD) of the left device.",
          "Pin 5 (CTS) of the right device does not drive pin 5 (CTS) of the left device, the "
          "same signal.",
          "Pin 6 (DSR) of the right device does not drive pin 6 (DSR) of the left device, the "
          "same signal.",
          "Pin 8 (DCD) of the right device does not drive pin 8 (DCD) of the left device, the "
          "same signal.",
          "The net of pin 5 (CTS) of the left device has no output and no ground."}},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ": " + c.cable);
        // A missing wire can be reported from both ends. For L5-L6-L8 the list holds three
        // undriven inputs, three modem outputs that miss their own signal on the PC, and one net
        // without a source: seven sentences.
        EXPECT_EQ(faults_of(c.left, c.right, c.cable), c.expected);
    }
}

// CD, RLSD and DCD are one signal, and so are MR and DSR.
TEST(pair_check_test, other_names_of_the_same_signal) {
    device_record modem = external_modem();
    set_pin(modem, 6, "MR", 'F');
    set_pin(modem, 8, "RLSD", 'F');
    device_record pc = pc_db25();
    set_pin(pc, 8, "CD", 'T');
    EXPECT_EQ(faults_of(pc, modem, straight), faults{});
    // Swapping 6 and 8 leaves no input undriven, but each gets the other's signal. The sentences
    // use the names in each device's own record, such as MR against DSR. The parentheses around
    // the list keep the macro from splitting its arguments at the commas between the braces.
    EXPECT_EQ(faults_of(pc, modem, "L1-R1 L2-R2 L3-R3 L4-R4 L5-R5 L6-R8 L7-R7 L8-R6 L20-R20"),
              (faults{"Pin 6 (MR) of the right device does not drive pin 6 (DSR) of the left "
                      "device, the same signal.",
                      "Pin 8 (RLSD) of the right device does not drive pin 8 (CD) of the left "
                      "device, the same signal."}));
}

// Neither way of wiring pin 7 helps: with L7-R7 the right ground meets the left DTR, a second
// fault, and without it the missing ground is still reported. The sides are swapped between the
// two calls so that both the left and the right wording are checked.
TEST(pair_check_test, a_side_without_signal_ground_fails_every_cable) {
    device_record no_ground =
        port_record("No ground", "C06", {{2, "TD", 'F'}, {3, "RD", 'T'}, {7, "DTR", 'F'}});
    EXPECT_EQ(faults_of(no_ground, three_wire_console(), "L2-R3 L3-R2 L7-R7"),
              (faults{"The left device has no signal ground.",
                      "Ground pin 7 (SG) of the right device is joined to pin 7 (DTR) of the left "
                      "device."}));
    EXPECT_EQ(faults_of(three_wire_console(), no_ground, "L2-R3 L3-R2"),
              (faults{"The right device has no signal ground."}));
}

// Reports what no wiring could cure, so the table has no cables. An input may be served by an
// output of either device: the PC passes with a three-wire console because its own RTS and DTR can
// be looped back to its CTS, DSR and DCD.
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
    // Paired with reads_dtr, this leaves DTR on the left and CTS on the right to be driven, while
    // the only outputs are the data pins, 3 and 2. Both inputs are expected in the list, so a data
    // output does not count as a driver for them.
    device_record reads_cts = port_record(
        "Waits for CTS", "C13", {{2, "TD", 'F'}, {3, "RD", 'T'}, {5, "CTS", 'T'}, {7, "SG", 'N'}});
    // A modem whose only control output is the CTS that answers its RTS.
    device_record answers_only = port_record(
        "Modem", "C12",
        {{2, "TD", 'T'}, {3, "RD", 'F'}, {4, "RTS", 'T'}, {5, "CTS", 'F'}, {7, "SG", 'N'}});
    device_record printer = xon_printer();
    // A printer known by its busy line alone, its code left blank.
    device_record uncoded = printer_busy_on_20();
    // The pair is still expected to count as two printers or terminals, so the busy line on 20
    // must be enough to recognise this one without a code.
    set_field(uncoded.pin_config, "   ");

    struct case_t {
        const char* what;
        device_record left, right;
        // Against a three-wire console, the printer busy on 20 has only that busy line to turn on
        // its DSR, so it would wait on itself and one sentence is expected. The printer with a
        // steady RTS gets an empty list from the same console, because RTS can raise its DSR, as
        // R4-R6 does in the first test.
        faults expected;
    } cases[] = {
        {"cabled", pc_db25(), external_modem(), {}},
        {"cabled by loops on its own side", pc_db25(), three_wire_console(), {}},
        {"no signal ground on the right", three_wire_console(), no_ground,
         {"The right device has no signal ground."}},
        {"no signal ground on the left", no_ground, pc_db25(),
         {"The left device has no signal ground."}},
        {"neither sends what the other receives", listens_on_3, listens_on_2,
         {"No data can pass: neither device sends what the other receives."}},
        {"inputs with nothing to drive them", reads_dtr, reads_cts,
         {"Nothing in either device can drive pin 20 (DTR) of the left device.",
          "Nothing in either device can drive pin 5 (CTS) of the right device."}},
        {"only the busy line could raise the coupler's DTR or the printer's DSR", reads_dtr,
         printer_busy_on_20(),
         {"Only the busy line, pin 20 (DTR) of the right device, could drive pin 20 (DTR) of "
          "the left device, which would hang up whenever the right device is busy.",
          "The busy line 20 (DTR) of the right device is the only output that could turn on "
          "its own 6 (DSR): it would wait on itself while busy."}},
        {"a printer's own busy line alone could turn on its DSR", three_wire_console(),
         printer_busy_on_20(),
         {"The busy line 20 (DTR) of the right device is the only output that could turn on "
          "its own 6 (DSR): it would wait on itself while busy."}},
        {"the printer's steady RTS can", three_wire_console(), printer_steady_rts(), {}},
        {"inputs the program does not know need no driver", three_wire_console(),
         old_names_port(), {}},
        {"only the modem's own answer could raise its RTS", answers_only, three_wire_console(),
         {"Only pin 5 (CTS) of the left device could drive pin 4 (RTS) of the left device, and "
          "it answers that input itself."}},
        {"two printers", printer, printer_steady_rts(),
         {"Both devices are printers or terminals."}},
        {"a printer known by its busy line", uncoded, printer,
         {"Both devices are printers or terminals.",
          "The busy line 20 (DTR) of the left device is the only output that could turn on "
          "its own 6 (DSR): it would wait on itself while busy."}},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(cabling_obstacles(read_device_pins(c.left), read_device_pins(c.right)),
                  c.expected);
    }
}

}  // namespace
}  // namespace harnex
