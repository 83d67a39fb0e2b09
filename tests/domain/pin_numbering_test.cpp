#include "domain/pin_numbering.h"

#include <gtest/gtest.h>

#include "domain/port_fixture.h"

namespace harnex {
namespace {

using namespace harnex::testing;

// The 9-to-25 adapter: DCD, RD, TD, DTR, SG, DSR, RTS, CTS, RI.
TEST(pin_numbering_test, the_nine_pins_of_the_adapter_and_no_others) {
    const struct {
        int db25, de9;
    } cases[] = {{8, 1},  {3, 2}, {2, 3}, {20, 4}, {7, 5},  {6, 6},  {4, 7}, {5, 8},
                 {22, 9}, {1, 0}, {9, 0}, {11, 0}, {15, 0}, {24, 0}, {25, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(connector_pin(connector::de9, c.db25), c.de9) << c.db25;
        EXPECT_EQ(connector_pin(connector::db25, c.db25), c.db25);
    }
    const pin_numbering left_de9{connector::de9, connector::db25};
    EXPECT_EQ(left_de9.shown({'L', 20}), 4);
    EXPECT_EQ(left_de9.shown({'R', 20}), 20);
}

TEST(pin_numbering_test, a_device_fits_when_each_pin_it_uses_is_on_the_connector) {
    const struct {
        const char* what;
        device_record record;
        int lacking;  // the first pin a DE-9 lacks, 0 for none
    } cases[] = {
        {"the nine, ring indicator included", pc_9pin(), 0},
        {"a frame ground on pin 1 is the shell", pc_db25(), 0},
        {"a frame ground on another pin", port_record("FG on 9", "C01",
                                                      {{2, "TD", 'F'}, {3, "RD", 'T'},
                                                       {7, "SG", 'N'}, {9, "FG", 'N'}}),
         0},
        {"a busy line on 11", printer_busy_on_11(), 11},
        {"clocks", synchronous_modem(), 15},
        {"a signal ground off the nine",
         port_record("SG on 1", "C01", {{1, "SG", 'N'}, {2, "TD", 'F'}, {3, "RD", 'T'}}), 1},
        // An output that carries no signal by its letter does not count.
        {"a pin marked N", port_record("N on 11", "C01",
                                       {{2, "TD", 'F'}, {3, "RD", 'T'}, {7, "SG", 'N'},
                                        {11, "PB", 'N'}}),
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const device_pins pins = read_device_pins(c.record);
        EXPECT_EQ(pin_lacking(pins, connector::de9), c.lacking);
        EXPECT_EQ(pin_lacking(pins, connector::db25), 0);
    }
}

}  // namespace
}  // namespace harnex
