// The hookup tables: for every pair of pin configuration codes, the number of
// the wiring diagram (section "G%02d" of hookup.txt) that connects them.
#pragma once

#include <array>
#include <cstdint>

namespace harnex {

using diagram_number = std::uint8_t;  // 1..73; 0 in the computer table: no cable

inline constexpr int computer_codes = 16;
inline constexpr int peripheral_codes = 15;
inline constexpr int diagram_count = 73;

// Row: computer-side code number - 1. Column: peripheral-side code number - 1.
extern const std::array<std::array<diagram_number, peripheral_codes>, computer_codes>
    hookup_table_cp;
// Row: first chosen device's code - 1. Column: the second device's code - 1.
extern const std::array<std::array<diagram_number, computer_codes>, computer_codes>
    hookup_table_cc;

}  // namespace harnex
