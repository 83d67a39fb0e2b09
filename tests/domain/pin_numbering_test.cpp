#include "domain/pin_numbering.h"

#include <gtest/gtest.h>

#include "domain/port_fixture.h"

namespace harnex {
namespace {

using testing::nets_of;

// The 9-to-25 adapter: DCD, RD, TD, DTR, SG, DSR, RTS, CTS, RI.
TEST(pin_numbering_test, the_nine_pins_of_the_adapter_and_no_others) {
    const struct {
        int db25, de9;
    } cases[] = {{8, 1},  {3, 2}, {2, 3}, {20, 4}, {7, 5},  {6, 6},  {4, 7}, {5, 8},
                 {22, 9}, {1, 0}, {9, 0}, {11, 0}, {15, 0}, {24, 0}, {25, 0}};
    for (const auto& c : cases) EXPECT_EQ(de9_pin(c.db25), c.de9) << c.db25;
}

TEST(pin_numbering_test, a_side_fits_when_each_of_its_pins_has_a_de9_pin) {
    const struct {
        const char* nets;
        int left, right;  // the first pin without a DE-9 pin, 0 for none
    } cases[] = {
        {"L2-R3 L3-R2 L7-R7 L4-L5 L20-R6-R8 L22-R22", 0, 0},
        {"L1-R1 L2-R3 L3-R2 L7-R7", 1, 1},                  // frame ground
        {"L2-R3 L3-R2 L7-R7 L5-R11 L20-R6", 0, 11},         // a busy line on 11
        {"L2-R3 L3-R2 L7-R7 L15-L17-R24 L24-R15", 15, 24},  // clocks
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nets);
        const std::vector<net> nets = nets_of(c.nets);
        EXPECT_EQ(pin_without_de9(nets, 'L'), c.left);
        EXPECT_EQ(pin_without_de9(nets, 'R'), c.right);
        EXPECT_EQ(side_fits_de9(nets, 'L'), c.left == 0);
        EXPECT_EQ(side_fits_de9(nets, 'R'), c.right == 0);
    }
    const pin_numbering left_de9{connector::de9, connector::db25};
    EXPECT_EQ(left_de9.shown({'L', 20}), 4);
    EXPECT_EQ(left_de9.shown({'R', 20}), 20);
}

}  // namespace
}  // namespace harnex
