// The drawing of a cable's nets as the sections of hookup.txt show them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "domain/wiring.h"

namespace harnex {

// Limits of one diagram on the 80-column screen: each line goes behind 21
// blanks, and the header, the pin labels and the closing lines take 7 rows.
inline constexpr std::size_t diagram_width = 59;
inline constexpr std::size_t diagram_height = 18;

// The lines of one diagram's drawing and notes, each without its line end.
std::vector<std::string> draw_diagram(const wiring_diagram& diagram);

}  // namespace harnex
