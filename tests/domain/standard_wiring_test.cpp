#include "domain/standard_wiring.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/shipped_data.h"

namespace harnex {
namespace {

// The wiring built into the program is that of data/hookup.nets as it
// stands, so the design checks the diagrams that hookup.txt draws.
TEST(standard_wiring_test, holds_the_diagrams_of_hookup_nets) {
    const std::vector<wiring_diagram> diagrams = testing::shipped_diagrams();
    ASSERT_EQ(diagrams.size(), 73u);
    for (int number = 1; number <= 73; ++number) {
        SCOPED_TRACE(number);
        const wiring_diagram* built_in = standard_wiring(number);
        ASSERT_NE(built_in, nullptr);
        EXPECT_EQ(built_in->number, number);
        EXPECT_EQ(built_in->nets, diagrams[static_cast<std::size_t>(number - 1)].nets);
        EXPECT_EQ(built_in->notes, diagrams[static_cast<std::size_t>(number - 1)].notes);
    }
    for (const int number : {-1, 0, 74}) EXPECT_EQ(standard_wiring(number), nullptr) << number;
}

}  // namespace
}  // namespace harnex
