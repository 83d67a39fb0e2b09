// The hookup tables: which wiring diagram connects two pin configuration
// codes. Row and column are the code numbers minus 1.
#include "domain/hookup_tables.h"

#include <algorithm>
#include <cstdio>

#include "domain/classifier.h"

namespace harnex {

std::string diagram_key(int diagram) {
    char key[8];
    std::snprintf(key, sizeof key, "G%02d", diagram);
    return key;
}

// Row: the computer side; column: the peripheral side.
const std::array<std::array<diagram_number, peripheral_codes>, computer_codes> hookup_table_cp{{
    // P01 P02 P03 P04 P05 P06 P07 P08 P09 P10 P11 P12 P13 P14 P15
    {{ 1,  2,  3,  4,  4,  5,  6,  5,  7,  8,  5,  7,  1,  9, 10}},  // C01
    {{11, 12, 12, 13, 13, 12, 13, 12, 14, 12, 12, 14, 11, 15, 16}},  // C02
    {{13, 12, 17, 13, 13, 17, 13, 17, 12, 12, 17, 12, 13, 15, 16}},  // C03
    {{19, 18, 20, 21, 21, 20, 21, 20, 18, 18, 22, 18, 19, 17, 44}},  // C04
    {{19, 18, 20, 21, 21, 20, 21, 20, 18, 18, 22, 18, 19,  9, 10}},  // C05
    {{23, 12, 23, 23, 23, 12, 23, 12, 23, 23, 23, 24, 23, 38, 23}},  // C06
    {{26, 18, 27, 21, 21, 22, 21, 22,  7, 25,  8, 18,  1,  9, 10}},  // C07
    {{ 1,  7,  8,  4,  4,  3,  6, 22,  7, 22,  8, 18,  1,  9, 10}},  // C08
    {{12, 28, 29, 12, 12, 29, 12, 29, 28, 12, 29, 28, 12, 15, 16}},  // C09
    {{30, 30, 30, 30, 30, 12, 12, 12, 30, 30, 12, 30, 30, 15, 30}},  // C10
    {{ 1, 18,  3,  4,  4,  5,  6,  5,  7,  8,  5,  7,  1,  9, 10}},  // C11
    {{24, 24, 31, 32, 32, 12, 32, 12, 33, 31, 12, 33, 24, 15, 34}},  // C12
    {{24, 24, 31, 32, 32, 31, 35, 31, 33, 34, 31, 33, 24, 15, 36}},  // C13
    {{24, 34, 12, 37, 37, 73, 37, 73, 14, 30, 12, 14, 11, 38, 34}},  // C14
    {{24, 24, 31, 32, 32, 31, 35, 31, 33, 31, 39, 33, 24, 40, 41}},  // C15
    {{50, 51, 52, 53, 53, 52, 53, 52, 51, 52, 52, 51, 50, 54, 55}},  // C16
}};

// Row: the first chosen device; column: the second. 0: no cable can work.
const std::array<std::array<diagram_number, computer_codes>, computer_codes> hookup_table_cc{{
    // C01 C02 C03 C04 C05 C06 C07 C08 C09 C10 C11 C12 C13 C14 C15 C16
    {{ 8, 12,  9,  7,  7, 23,  5,  5, 12,  9,  8, 47, 48, 12, 48, 65}},  // C01
    {{12,  8, 43, 31, 14, 15, 17, 12,  3, 15, 12, 43, 43, 43, 15, 66}},  // C02
    {{31,  5,  2, 12, 12, 44, 17, 17, 20, 43, 12,  5, 43, 46, 45, 67}},  // C03
    {{18, 31, 12, 18, 18, 31, 22, 20, 17,  9, 18, 31, 31, 17, 30, 68}},  // C04
    {{18, 17, 12, 18, 18, 31, 22, 20, 17,  9, 18, 31, 48, 17, 48, 68}},  // C05
    {{23, 43, 44, 59, 24, 45, 23, 12, 40, 38, 23,  0,  0, 40, 43, 69}},  // C06
    {{25, 30, 24, 18, 18, 12,  8, 22, 17, 12, 25, 12, 33, 17, 23, 65}},  // C07
    {{22, 12, 24, 18, 18, 12,  8, 22, 12, 12, 22, 12, 33, 12, 23, 65}},  // C08
    {{12,  3, 46, 28, 28, 15, 29, 29, 42, 15, 12, 43, 43,  3, 44, 66}},  // C09
    {{30, 43, 43, 30, 30, 45, 12, 12,  3, 15, 30, 45, 45,  3, 49, 70}},  // C10
    {{ 8, 12, 17,  7,  7,  9,  5,  5, 12, 12,  8, 31, 48, 12, 48, 65}},  // C11
    {{31, 43, 27, 33, 33,  0, 12, 12, 43, 45, 31,  0,  0, 43, 43, 69}},  // C12
    {{34, 40, 43, 33, 33,  0, 31, 31, 43, 15, 34,  0,  0, 43, 43, 69}},  // C13
    {{12, 43, 46, 14, 14, 15, 12, 12,  3, 38, 30, 43, 43, 49, 49, 71}},  // C14
    {{31, 25, 45, 33, 33, 43, 39, 31, 40, 40, 31, 43, 43, 49, 49, 72}},  // C15
    {{56, 57, 58, 59, 59, 60, 56, 56, 57, 61, 56, 60, 60, 62, 63, 64}},  // C16
}};

namespace {

// The code's number minus 1, its digits read as atoi reads them: leading
// blanks and tabs, an optional sign, digits up to the first other character.
int code_index(const char* code) {
    if (code[0] == '\0') return -1;
    const char* p = code + 1;
    while (*p == ' ' || *p == '\t') ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    int value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) value = std::min(value * 10 + (*p - '0'), 1000);
    return (negative ? -value : value) - 1;
}

int code_bound(const char* code) { return code[0] == 'C' ? computer_codes : peripheral_codes; }

}  // namespace

hookup_lookup look_up_diagram(const char* first_code, const char* second_code) {
    const int first = code_index(first_code);
    const int second = code_index(second_code);
    if (first < 0 || first >= code_bound(first_code)) return {lookup_outcome::first_not_stored};
    if (second < 0 || second >= code_bound(second_code))
        return {lookup_outcome::second_not_stored};
    const auto row = static_cast<std::size_t>(first);
    const auto column = static_cast<std::size_t>(second);
    const char first_letter = first_code[0];
    const char second_letter = second_code[0];
    if (is_computer_side(first_letter) && is_peripheral_side(second_letter))
        return {lookup_outcome::diagram, hookup_table_cp[row][column], false};
    if (is_peripheral_side(first_letter) && is_computer_side(second_letter))
        return {lookup_outcome::diagram, hookup_table_cp[column][row], true};
    if (is_peripheral_side(first_letter) && is_peripheral_side(second_letter))
        return {lookup_outcome::two_peripherals};
    if (is_computer_side(first_letter) && is_computer_side(second_letter)) {
        const int diagram = hookup_table_cc[row][column];
        if (diagram == 0) return {lookup_outcome::too_few_signals};
        return {lookup_outcome::diagram, diagram, false};
    }
    return {lookup_outcome::unknown_family};
}

}  // namespace harnex
