/*
 * Tests the design of a loopback plug, which joins a port's own outputs to its inputs so that the
 * device hears itself. A record is read into pins, the pins give either the nets of a plug or the
 * reasons why there is none, and the notes put a plug into words. A separate check lists the rules
 * that a set of nets breaks. It is run both on the plugs that the design makes and on nets broken
 * on purpose, so the design and the check are held against each other.
 */
#include "domain/loopback_plug.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "domain/port_fixture.h"
#include "support/shipped_data.h"

namespace harnex {
namespace {

using namespace harnex::testing;
using lines = std::vector<std::string>;

// The net that holds the pin, or an empty one.
net net_with(const std::vector<net>& nets, int pin) {
    // A plug sits on a single port, so its pins are all on side L, and that is the only side
    // searched.
    for (const net& wires : nets)
        if (std::find(wires.begin(), wires.end(), pin_ref{'L', pin}) != wires.end()) return wires;
    return {};
}

// The pin that feeds the input (the first of its net), 0 when it is open.
int feed_of(const loopback_plug& plug, int input) {
    const net wires = net_with(plug.nets, input);
    // This works because a net lists its output first, an order that expect_well_formed checks.
    // For the net {4, 5}, asking for 5 gives 4; asking for the output 4 gives 4 itself.
    return wires.empty() ? 0 : wires.front().pin;
}

// A plug as its rules want it: each net its output first, then its inputs
// rising, the nets by output; no fault of the check.
void expect_well_formed(const device_pins& device, const loopback_plug& plug) {
    EXPECT_EQ(plug_faults(device, plug.nets), lines{}) << plug_text(plug);
    for (std::size_t n = 0; n < plug.nets.size(); ++n) {
        const net& wires = plug.nets[n];
        // The lines below take the first pin and those after it, so a shorter net must stop here.
        // A failed assertion leaves only this helper, and the calling test goes on.
        ASSERT_GE(wires.size(), 2u);
        EXPECT_TRUE(device.is_output(wires.front().pin)) << net_text(wires);
        for (std::size_t i = 1; i < wires.size(); ++i) {
            EXPECT_EQ(wires[i].side, 'L');
            EXPECT_TRUE(device.is_input(wires[i].pin)) << net_text(wires);
            if (i > 1) {
                EXPECT_LT(wires[i - 1].pin, wires[i].pin) << net_text(wires);
            }
        }
        // Strictly rising, so no output can head two nets.
        if (n > 0) {
            EXPECT_LT(plug.nets[n - 1].front().pin, wires.front().pin);
        }
    }
}

TEST(loopback_plug_test, each_port_gets_the_plug_its_rules_give) {
    device_record dte_without_dtr = pc_db25();
    // A blank abbreviation and direction take pin 20 out of the port.
    set_pin(dte_without_dtr, 20, "", ' ');
    // A DTE's CTS from its RTS, DSR, DCD and RI from its DTR.
    {
        const device_pins pc = read_device_pins(pc_db25());
        const loopback_plug plug = make_loopback_plug(pc);
        expect_well_formed(pc, plug);
        // The whole net is compared, so the data loop must hold no control input, and 2 must come
        // first as the pin this port sends on.
        EXPECT_EQ(net_with(plug.nets, 2), (net{{'L', 2}, {'L', 3}}));
        EXPECT_EQ(feed_of(plug, 5), 4);
        for (const int input : {6, 8, 22}) EXPECT_EQ(feed_of(plug, input), 20) << input;
    }
    // Without DTR, RTS holds every control input on; RI needs no driver.
    {
        const device_pins pc = read_device_pins(dte_without_dtr);
        const loopback_plug plug = make_loopback_plug(pc);
        expect_well_formed(pc, plug);
        for (const int input : {5, 6, 8}) EXPECT_EQ(feed_of(plug, input), 4) << input;
        // 0 means that no net holds pin 22.
        EXPECT_EQ(feed_of(plug, 22), 0);
        const lines notes = plug_notes(pc, plug, {});
        EXPECT_NE(std::find(notes.begin(), notes.end(), "22 (RI) is left open: it needs no driver."),
                  notes.end());
    }
    // A DCE-wired port and a modem: every input from DSR, never from the
    // CTS or DCD that answer them.
    for (const device_record& record : {dce_host_port(), external_modem()}) {
        const device_pins dce = read_device_pins(record);
        SCOPED_TRACE(dce.code);
        const loopback_plug plug = make_loopback_plug(dce);
        expect_well_formed(dce, plug);
        // The net reads 3 then 2 because these ports send on 3 and the output comes first; only
        // the inputs after it have to rise.
        EXPECT_EQ(net_with(plug.nets, 3), (net{{'L', 3}, {'L', 2}}));
        // Every pin is asked instead of a fixed list, so the loop holds for both records whatever
        // control inputs each of them has.
        for (int pin = 1; pin <= pin_count; ++pin)
            if (dce.is_answered_input(pin)) {
                EXPECT_EQ(feed_of(plug, pin), 6) << pin;
            }
    }
    // A printer busy on DTR that needs DSR: its steady RTS where it has
    // one, the busy line only where nothing else can serve, and the notes
    // say so.
    {
        const device_pins terminal = read_device_pins(full_terminal());
        const loopback_plug plug = make_loopback_plug(terminal);
        expect_well_formed(terminal, plug);
        // Pin 20 is an output but also the busy line, and an input fed from it would follow the
        // busy state. RTS on 4 therefore feeds 5, 6 and 8, and 20 ends up in no net.
        EXPECT_EQ(terminal.busy_pin, 20);
        for (const int input : {5, 6, 8}) EXPECT_EQ(feed_of(plug, input), 4) << input;
        EXPECT_TRUE(net_with(plug.nets, 20).empty());
    }
    {
        const device_pins printer = read_device_pins(printer_busy_on_20());
        const loopback_plug plug = make_loopback_plug(printer);
        expect_well_formed(printer, plug);
        // Here no other output can turn DSR on, so the busy line is used after all, and the second
        // note warns of the result.
        EXPECT_EQ(feed_of(plug, 6), 20);
        EXPECT_EQ(plug_notes(printer, plug, {}),
                  (lines{"Data sent on 2 (TD) comes back on 3 (RD).",
                         "The busy line 20 (DTR) turns on 6 (DSR): no other output can, so the "
                         "device waits on itself while busy."}));
    }
}

TEST(loopback_plug_test, a_port_without_a_data_output_or_input_cannot_be_looped) {
    const struct {
        const char* what;
        device_record record;
        // When both directions are missing both reasons are given, the output first.
        lines reasons;
    } cases[] = {
        {"no data input", port_record("Sender", "C06", {{2, "TD", 'F'}, {7, "SG", 'N'}}),
         {"The device has no data input: it cannot read back what it sends."}},
        {"no data output",
         port_record("Display", "P06", {{3, "RD", 'T'}, {7, "SG", 'N'}, {20, "DTR", 'F'}}),
         {"The device has no data output: it sends nothing to loop back."}},
        {"neither", port_record("Grounds", "C06", {{1, "FG", 'N'}, {7, "SG", 'N'}}),
         {"The device has no data output: it sends nothing to loop back.",
          "The device has no data input: it cannot read back what it sends."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const loopback_plug plug = make_loopback_plug(read_device_pins(c.record));
        EXPECT_TRUE(plug.nets.empty());
        EXPECT_EQ(plug.reasons, c.reasons);
        EXPECT_EQ(plug_text(plug), "none");
    }
}

// Inputs that need no driver stay open, and the notes say why, in the
// numbers of the end shown.
TEST(loopback_plug_test, the_notes_name_each_loop_and_each_input_left_open) {
    // Of the inputs besides data, only DTR on 20 gets a feed, from DSR. Pins 12, 21 and 24 each
    // stay open for a different reason, so each has its own note.
    const device_record modem_with_tests =
        port_record("Modem with test lines", "C14",
                    {{2, "TD", 'T'}, {3, "RD", 'F'}, {5, "CTS", 'F'}, {6, "DSR", 'F'},
                     {7, "SG", 'N'}, {8, "DCD", 'F'}, {12, "SDCD", 'T'}, {20, "DTR", 'T'},
                     {21, "RL", 'T'}, {24, "ETC", 'T'}});
    const device_pins modem = read_device_pins(modem_with_tests);
    const loopback_plug plug = make_loopback_plug(modem);
    expect_well_formed(modem, plug);
    EXPECT_EQ(plug_notes(modem, plug, {}),
              (lines{"Data sent on 3 (RD) comes back on 2 (TD).",
                     "6 (DSR) turns on 20 (DTR), if the device holds 6 (DSR) on by itself (see "
                     "its switches).",
                     "12 (SDCD) is left open: it belongs to the secondary channel.",
                     "21 (RL) is left open: its signal is not one the program knows.",
                     "24 (ETC) is left open: it takes a clock, which no plug gives."}));

    // A DCE-like port without DSR: its CTS and DCD would only answer.
    device_record no_dsr = dce_host_port();
    set_pin(no_dsr, 6, "", ' ');
    const device_pins port = read_device_pins(no_dsr);
    const loopback_plug open = make_loopback_plug(port);
    expect_well_formed(port, open);
    // With DSR gone only the data loop is left. The check has just accepted this plug, so leaving
    // open an input that no output may feed is not a fault.
    EXPECT_EQ(open.nets, std::vector<net>{(net{{'L', 3}, {'L', 2}})});
    EXPECT_EQ(plug_notes(port, open, {}),
              (lines{"Data sent on 3 (RD) comes back on 2 (TD).",
                     "20 (DTR) is left open: no output of the device may turn it on (its own "
                     "CTS and DCD answer it)."}));

    const device_pins pc = read_device_pins(pc_9pin());
    // The same kind of plug told in DE-9 numbers: DB25 pins 6, 8 and 22 are shown as 6, 1 and 9.
    // The list keeps the DB25 order, which is why 1 comes after 6.
    EXPECT_EQ(plug_notes(pc, make_loopback_plug(pc), {connector::de9}),
              (lines{"Data sent on 3 (TD) comes back on 2 (RD).", "7 (RTS) turns on 8 (CTS).",
                     "4 (DTR) turns on 6 (DSR), 1 (DCD) and 9 (RI)."}));
}

TEST(loopback_plug_test, the_check_finds_each_broken_rule) {
    // Each case breaks a rule in nets written by hand. In the DCE case L5-L4 lets CTS turn on RTS
    // although CTS only answers RTS, so neither could come on first; DCD and DTR in L8-L20 are
    // caught in the same way.
    const struct {
        const char* what;
        device_record record;
        const char* nets;
        // The full list in order, so a case also fails on a fault too many. In the last case pins
        // 7 and 1 give one fault each and their net, which has no output, a third.
        lines faults;
    } cases[] = {
        {"data not alone", pc_db25(), "L2-L3-L5 L4-L6-L8 L20-L22",
         {"Data from pin 2 (TD) does not come back alone on pin 3 (RD)."}},
        {"two outputs", pc_db25(), "L2-L3 L4-L5-L20-L6-L8-L22",
         {"Two outputs, pin 4 (RTS) and pin 20 (DTR), are joined."}},
        {"an input left open", pc_db25(), "L2-L3 L4-L5 L20-L6-L22",
         {"Nothing drives pin 8 (DCD)."}},
        {"a pin in two nets", pc_db25(), "L2-L3 L4-L5 L20-L5-L6-L8-L22",
         {"Pin 5 (CTS) is in two nets."}},
        {"a DCE waiting on itself", external_modem(), "L3-L2 L5-L4 L8-L20",
         {"Pin 4 (RTS) waits on itself through pin 5 (CTS).",
          "Pin 20 (DTR) waits on itself through pin 8 (DCD)."}},
        {"a busy line where RTS could serve", full_terminal(), "L2-L3 L4-L5 L20-L6-L8",
         {"The busy line 20 (DTR) reaches pin 6 (DSR), which pin 4 (RTS) could hold on.",
          "The busy line 20 (DTR) reaches pin 8 (DCD), which pin 4 (RTS) could hold on."}},
        {"a clock driven", synchronous_modem(), "L3-L2 L6-L4-L20-L24",
         {"Pin 24 (ETC) needs no driver, but pin 6 (DSR) drives it."}},
        {"a ground and a net without output", pc_db25(), "L2-L3 L4-L5 L20-L6-L8-L22 L7-L1",
         {"Pin 7 (SG) carries no signal.", "Pin 1 (PG) carries no signal.",
          "The net of pin 7 (SG) has no output."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(plug_faults(read_device_pins(c.record), nets_of(c.nets)), c.faults);
    }
}

// Every starter device that sends and receives data gets a plug that
// breaks none of the rules; the rest say why.
TEST(loopback_plug_test, every_starter_device_gets_a_plug_or_reasons) {
    const std::vector<device_record> devices = starter_devices();
    ASSERT_FALSE(devices.empty());
    for (const device_record& record : devices) {
        const device_pins device = read_device_pins(record);
        // The product is a fixed-width field, so the text is made from its full size and does not
        // count on a zero byte to end it.
        SCOPED_TRACE(std::string(record.product, sizeof record.product));
        const loopback_plug plug = make_loopback_plug(device);
        // Both data pins are asked, since a port may send on 2 and receive on 3 or the other way
        // round.
        const bool sends = device.is_data_output(2) || device.is_data_output(3);
        const bool receives = device.is_data_input(2) || device.is_data_input(3);
        if (sends && receives) {
            EXPECT_EQ(plug.reasons, lines{});
            expect_well_formed(device, plug);
        } else {
            // A plug has either nets or reasons: the branch above wants no reasons, and this one
            // wants no nets.
            EXPECT_TRUE(plug.nets.empty());
            EXPECT_FALSE(plug.reasons.empty());
        }
    }
}

}  // namespace
}  // namespace harnex
