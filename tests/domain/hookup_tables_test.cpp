#include "domain/hookup_tables.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace harnex {
namespace {

template <typename Table>
std::set<int> numbers_used(const Table& table) {
    std::set<int> used;
    for (const auto& row : table)
        for (diagram_number n : row) used.insert(n);
    return used;
}

std::set<int> range(int first, int last) {
    std::set<int> numbers;
    for (int n = first; n <= last; ++n) numbers.insert(n);
    return numbers;
}

std::set<int> join(std::initializer_list<std::set<int>> parts) {
    std::set<int> all;
    for (const std::set<int>& part : parts) all.insert(part.begin(), part.end());
    return all;
}

// Codes are given by their numbers, as in "C04" = 4.
int cp(int computer, int peripheral) { return hookup_table_cp[computer - 1][peripheral - 1]; }
int cc(int first, int second) { return hookup_table_cc[first - 1][second - 1]; }

TEST(hookup_tables_test, numbers_used_by_each_table) {
    EXPECT_EQ(numbers_used(hookup_table_cp), join({range(1, 41), {44}, range(50, 55), {73}}));
    EXPECT_EQ(numbers_used(hookup_table_cc), join({{0, 2, 3, 5, 7, 8, 9, 12, 14, 15, 17, 18, 20},
                                                   range(22, 25),
                                                   range(27, 31),
                                                   {33, 34},
                                                   range(38, 40),
                                                   range(42, 49),
                                                   range(56, 72)}));
    std::set<int> both = join({numbers_used(hookup_table_cp), numbers_used(hookup_table_cc)});
    both.erase(0);
    EXPECT_EQ(both, range(1, diagram_count));
}

TEST(hookup_tables_test, zero_only_where_no_cable_can_work) {
    std::set<std::pair<int, int>> zeros;
    for (int row = 1; row <= computer_codes; ++row)
        for (int column = 1; column <= computer_codes; ++column)
            if (cc(row, column) == 0) zeros.insert({row, column});
    const std::set<std::pair<int, int>> expected{{6, 12},  {6, 13}, {12, 6},  {12, 12},
                                                 {12, 13}, {13, 6}, {13, 12}, {13, 13}};
    EXPECT_EQ(zeros, expected);
    EXPECT_EQ(numbers_used(hookup_table_cp).count(0), 0U);
}

TEST(hookup_tables_test, codes_that_share_their_diagrams) {
    for (int column = 1; column <= 13; ++column) EXPECT_EQ(cp(4, column), cp(5, column)) << column;
    EXPECT_NE(cp(4, 14), cp(5, 14));
    EXPECT_NE(cp(4, 15), cp(5, 15));
    for (int row = 1; row <= computer_codes; ++row) EXPECT_EQ(cp(row, 4), cp(row, 5)) << row;
}

TEST(hookup_tables_test, sample_entries) {
    EXPECT_EQ(cp(1, 1), 1);
    EXPECT_EQ(cp(16, 15), 55);
    EXPECT_EQ(cp(14, 6), 73);
    EXPECT_EQ(cp(14, 8), 73);
    EXPECT_EQ(cp(4, 14), 17);
    EXPECT_EQ(cp(4, 15), 44);
    EXPECT_EQ(cp(8, 13), 1);
    EXPECT_EQ(cp(9, 15), 16);
    EXPECT_EQ(cp(12, 14), 15);
    EXPECT_EQ(cc(1, 3), 9);  // the order of two computers matters
    EXPECT_EQ(cc(3, 1), 31);
    EXPECT_EQ(cc(6, 6), 45);
    EXPECT_EQ(cc(1, 13), 48);
    EXPECT_EQ(cc(6, 4), 59);
    EXPECT_EQ(cc(12, 10), 45);
    EXPECT_EQ(cc(14, 9), 3);
    EXPECT_EQ(cc(9, 14), 3);
}

}  // namespace
}  // namespace harnex
