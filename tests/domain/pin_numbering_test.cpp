/*
 * Checks how DB25 pin numbers are shown on other connectors, and which connectors a device can
 * use. An end_numbering holds a connector kind and a mirrored flag, and its shown turns a DB25 pin
 * into the plug's pin, or 0. For real devices, read_device_pins comes first: end_for sets the flag
 * from the pins, and pin_lacking, fitting_connectors and next_fitting tell which plugs have room
 * for them. Two pins that share a plug pin are the usual reason for a poor fit.
 */
#include "domain/pin_numbering.h"

#include <gtest/gtest.h>

#include "domain/port_fixture.h"

namespace harnex {
namespace {

using namespace harnex::testing;

// Every DB25 pin in each scheme, 0 where it has no place. DE-9: the 9-to-25
// adapter; EIA-561 by circuit; the rolled scheme as a DTE-like side has it
// and mirrored for a DCE-like side.
TEST(pin_numbering_test, every_db25_pin_in_each_scheme) {
    using row = std::array<int, 25>;
    //                 DB25:  1  2  3  4  5  6  7  8  9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25
    const row de9{            0, 3, 2, 7, 8, 6, 5, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 9, 0, 0, 0};
    // DB25 pins 6 and 22 both land on plug pin 1, so a device that uses DSR and RI together does
    // not fit; the table of fits expects 22 as the pin without a place.
    const row eia561{         0, 6, 5, 8, 7, 1, 4, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 1, 0, 0, 0};
    const row rolled_dte{     0, 3, 6, 1, 8, 7, 4, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0};
    // Each signal moves from plug pin n to 9 - n: DB25 pin 2 goes from 3 to 6, and pin 20 from 2
    // to 7. Ground is still shown as 4, whose mirror image 5 is its twin. Pins 6 and 8 share a
    // place in both rolled rows.
    const row rolled_dce{     0, 6, 3, 8, 1, 2, 4, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0, 0, 0};
    const struct {
        const char* what;
        end_numbering end;
        row pins;
    } schemes[] = {
        {"DE-9", {connector::de9}, de9},
        {"DE-9 at a DCE", {connector::de9, true}, de9},
        {"EIA-561", {connector::rj45}, eia561},
        {"EIA-561 at a DCE", {connector::rj45, true}, eia561},
        {"rolled, DTE-like", {connector::rolled}, rolled_dte},
        {"rolled, DCE-like", {connector::rolled, true}, rolled_dce},
    };
    for (const auto& scheme : schemes) {
        SCOPED_TRACE(scheme.what);
        for (int pin = 1; pin <= pin_count; ++pin) {
            EXPECT_EQ(scheme.end.shown(pin), scheme.pins[static_cast<std::size_t>(pin - 1)]) << pin;
            // An end made with no arguments is a DB25 end, which shows each pin under its own
            // number.
            EXPECT_EQ(end_numbering{}.shown(pin), pin);
            // Only the rolled ground has a second pin.
            EXPECT_EQ(scheme.end.twin(pin), scheme.end.kind == connector::rolled && pin == 7 ? 5 : 0)
                << pin;
        }
    }
    // The left connector comes first, and the letter picks the end: pin 20 is 4 on the DE-9 and
    // stays 20 on the DB25.
    const pin_numbering left_de9{connector::de9, connector::db25};
    EXPECT_EQ(left_de9.shown({'L', 20}), 4);
    EXPECT_EQ(left_de9.shown({'R', 20}), 20);
}

// The rolled scheme is mirrored for a side that receives on 2 or sends on
// 3, whatever its code says; the other schemes number every side alike.
TEST(pin_numbering_test, the_rolled_scheme_mirrors_a_dce_like_side) {
    // Has no pin 2 at all, so only the output on 3 can mark this side as DCE-like.
    const device_record sends_on_3 =
        port_record("Sends on 3", "C01", {{3, "RD", 'F'}, {7, "SG", 'N'}});
    const struct {
        const char* what;
        device_record record;
        bool mirrored;
    } cases[] = {
        {"a PC", pc_db25(), false},
        {"a modem", external_modem(), true},
        {"a host port wired as DCE", dce_host_port(), true},
        {"a port that only sends, on 3", sends_on_3, true},
        {"a printer", printer_busy_on_20(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const device_pins pins = read_device_pins(c.record);
        EXPECT_EQ(end_for(connector::rolled, pins).mirrored, c.mirrored);
        for (const connector kind : {connector::db25, connector::de9, connector::rj45})
            EXPECT_FALSE(end_for(kind, pins).mirrored);
    }
    // The rolled plug's pin 3 is the data output on both sides.
    EXPECT_EQ(end_for(connector::rolled, read_device_pins(pc_db25())).shown(2), 3);
    // A modem sends on DB25 pin 3, which the unmirrored scheme would show as 6; the mirrored one
    // gives 3.
    EXPECT_EQ(end_for(connector::rolled, read_device_pins(external_modem())).shown(3), 3);
}

TEST(pin_numbering_test, a_device_fits_when_each_pin_it_uses_has_a_place_of_its_own) {
    device_record pc_without_ri = pc_db25();
    set_pin(pc_without_ri, 22, "", ' ');
    device_record pc_without_dcd = pc_db25();
    set_pin(pc_without_dcd, 8, "", ' ');
    // Keeps DCD and RI without DSR. RI then has EIA-561 pin 1 to itself and fits, but the rolled
    // scheme has no place for 22 in any case.
    device_record ri_not_dsr = pc_without_ri;
    set_pin(ri_not_dsr, 6, "", ' ');
    set_pin(ri_not_dsr, 22, "RI", 'T');
    device_record dcd_not_dsr = pc_without_ri;
    set_pin(dcd_not_dsr, 6, "", ' ');
    // DCD is cleared below because it would clash with DSR on the rolled plug and be reported
    // first, as 8, hiding the 11 this row is after.
    device_record busy_11_without_dcd = printer_busy_on_11();
    set_pin(busy_11_without_dcd, 8, "", ' ');
    const struct {
        const char* what;
        device_record record;
        int de9, rj45, rolled;  // the first pin that has no place, 0 for none
    } cases[] = {
        {"DSR, DCD and RI", pc_9pin(), 0, 22, 8},
        {"a frame ground on pin 1 is the shell", pc_db25(), 0, 22, 8},
        {"DSR and DCD without RI", pc_without_ri, 0, 0, 8},
        {"DSR and RI without DCD", pc_without_dcd, 0, 22, 22},
        {"RI on EIA-561 pin 1 where there is no DSR", ri_not_dsr, 0, 0, 22},
        {"DCD on rolled pin 7 where there is no DSR", dcd_not_dsr, 0, 0, 0},
        {"a modem with DSR, DCD and RI", external_modem(), 0, 22, 8},
        {"a frame ground on another pin",
         port_record("FG on 9", "C01",
                     {{2, "TD", 'F'}, {3, "RD", 'T'}, {7, "SG", 'N'}, {9, "FG", 'N'}}),
         0, 0, 0},
        {"a busy line on 11", busy_11_without_dcd, 11, 11, 11},
        {"clocks", synchronous_modem(), 15, 15, 8},
        {"a signal ground off the nine",
         port_record("SG on 1", "C01", {{1, "SG", 'N'}, {2, "TD", 'F'}, {3, "RD", 'T'}}), 1, 1,
         1},
        // An output that carries no signal by its letter does not count.
        {"a pin marked N", port_record("N on 11", "C01",
                                       {{2, "TD", 'F'}, {3, "RD", 'T'}, {7, "SG", 'N'},
                                        {11, "PB", 'N'}}),
         0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const device_pins pins = read_device_pins(c.record);
        EXPECT_EQ(pin_lacking(pins, connector::db25), 0);
        EXPECT_EQ(pin_lacking(pins, connector::de9), c.de9);
        EXPECT_EQ(pin_lacking(pins, connector::rj45), c.rj45);
        EXPECT_EQ(pin_lacking(pins, connector::rolled), c.rolled);
    }
}

TEST(pin_numbering_test, an_end_steps_through_the_connectors_its_device_fits) {
    device_record pc_without_ri = pc_db25();
    set_pin(pc_without_ri, 22, "", ' ');
    const struct {
        const char* what;
        device_record record;
        std::vector<connector> kinds;
    } cases[] = {
        {"a three-wire port fits them all", three_wire_console(),
         {connector::db25, connector::de9, connector::rj45, connector::rolled}},
        {"DSR, DCD without RI: EIA-561, not rolled", pc_without_ri,
         {connector::db25, connector::de9, connector::rj45}},
        {"a PC with RI: DE-9 only", pc_db25(), {connector::db25, connector::de9}},
        {"clocks: DB25 only", synchronous_modem(), {connector::db25}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const device_pins pins = read_device_pins(c.record);
        EXPECT_EQ(fitting_connectors(pins), c.kinds);
        // Starts at DB25, the first kind in each list, and takes as many steps as the list is
        // long. The remainder wraps the last step back to the start: with three kinds the steps
        // expect entries 1, 2 and 0, and with one kind the single step stays on DB25.
        connector kind = connector::db25;
        for (std::size_t i = 1; i <= c.kinds.size(); ++i) {
            kind = next_fitting(pins, kind);
            EXPECT_EQ(kind, c.kinds[i % c.kinds.size()]);
        }
    }
}

TEST(pin_numbering_test, names_and_notes_of_the_connectors) {
    EXPECT_EQ(end_note('L', connector::db25), "");
    EXPECT_EQ(end_note('L', connector::rj45), "Left end: RJ45 wired to EIA-561.");
    EXPECT_EQ(end_note('R', connector::rolled),
              "Right end: RJ45 in the rolled console scheme; its pins 4 and 5 are both signal "
              "ground.");
    EXPECT_EQ(end_note('L', connector::de9), "Left end: DE-9 (EIA-574).");
    const struct {
        const char* name;
        // Empty for a name that must be refused. Matching is exact: "rj45" is known but "RJ45" is
        // not, and the rolled scheme answers to "roll", not "rolled".
        std::optional<connector> kind;
    } names[] = {{"db25", connector::db25}, {"de9", connector::de9}, {"rj45", connector::rj45},
                 {"roll", connector::rolled}, {"RJ45", std::nullopt}, {"rolled", std::nullopt},
                 {"", std::nullopt}};
    for (const auto& n : names) EXPECT_EQ(connector_named(n.name), n.kind) << n.name;
}

}  // namespace
}  // namespace harnex
