// The drawing of a cable's nets, on the design screen and in the sections
// of hookup.txt.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "domain/pin_numbering.h"
#include "domain/wiring.h"

namespace harnex {

// Limits of one diagram on the 80-column screen: each line goes behind 21
// blanks, and the header, the pin labels and the closing lines take 7 rows.
inline constexpr std::size_t diagram_width = 59;
inline constexpr std::size_t diagram_height = 18;

// The lines of a cable's drawing in the pin numbers given, then a blank
// line and the note lines when there are any; each without its line end.
std::vector<std::string> draw_diagram(const std::vector<net>& nets, const pin_numbering& numbering,
                                      const std::vector<std::string>& notes);

// A diagram as the book of all diagrams (hookup.txt) shows it: in DB25
// numbers, with its own notes.
std::vector<std::string> draw_diagram(const wiring_diagram& diagram);

// The line above the drawing that marks the two columns of pin numbers,
// "DE-9 pins", "RJ45 pins" or "Roll pins" over a side so numbered.
std::string pins_line(const pin_numbering& numbering);

}  // namespace harnex
