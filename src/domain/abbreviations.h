// The program's vocabulary of signal abbreviations and their names.
#pragma once

#include <array>

namespace harnex {

// Pairs of abbreviation (four characters, blank-padded) and signal name,
// then one empty text: the name of an abbreviation that is not listed.
extern const std::array<const char*, 105> abbreviation_table;
// The entries that hold pairs: twice the number of abbreviations.
inline constexpr int abbreviation_count = 104;

// The signal name of a four-character abbreviation; the empty text when unknown.
const char* abbreviation_name(const char* abbreviation);

}  // namespace harnex
