// The hookup tables: for every pair of pin configuration codes, the number of
// the wiring diagram that connects them.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace harnex {

using diagram_number = std::uint8_t;  // 1..73; 0 in the computer table: no cable

inline constexpr int computer_codes = 16;
inline constexpr int peripheral_codes = 15;
inline constexpr int diagram_count = 73;

// A diagram's key in hookup.nets and hookup.txt: "G07" for diagram 7.
std::string diagram_key(int diagram);

// Row: computer-side code number - 1. Column: peripheral-side code number - 1.
extern const std::array<std::array<diagram_number, peripheral_codes>, computer_codes>
    hookup_table_cp;
// Row: first chosen device's code - 1. Column: the second device's code - 1.
extern const std::array<std::array<diagram_number, computer_codes>, computer_codes>
    hookup_table_cc;

// What the tables give for two stored codes, in the order the devices were
// chosen: a diagram, with the computer side on the left, or why there is none.
enum class lookup_outcome {
    diagram,
    first_not_stored,   // the first code has no valid number for its family
    second_not_stored,
    two_peripherals,
    too_few_signals,    // a computer pair whose entry is 0
    unknown_family,     // a first letter other than C, M, P or T
};

struct hookup_lookup {
    lookup_outcome outcome = lookup_outcome::unknown_family;
    int diagram = 0;       // 1..73 when the outcome is a diagram
    bool swapped = false;  // the second device goes on the left
};

// Codes as stored: three characters, NUL-terminated; the number is read as
// atoi reads it.
hookup_lookup look_up_diagram(const char* first_code, const char* second_code);

}  // namespace harnex
