// The wiring of the hookup diagrams, read from their source hookup.nets, and
// its drawing as the sections of hookup.txt.
//
// hookup.nets holds one line per diagram, "Gnn NET NET ...", where a NET is
// two or more pin references joined by "-" and a pin reference is L or R (the
// device named on the left or the right of the header) and a pin number 1 to
// 25: "L2-R3" is a wire, "L4-L5" a jumper, "L20-R6-R8" a wire to two pins.
// Lines "Gnn note TEXT" add a note under the drawing; lines beginning with
// "#" are comments; blank lines are ignored.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "util/result.h"

namespace harnex {

struct pin_ref {
    char side;  // 'L' or 'R'
    int pin;    // 1..25
    friend bool operator==(const pin_ref&, const pin_ref&) = default;
};

using net = std::vector<pin_ref>;

struct wiring_diagram {
    int number = 0;  // 1..73
    std::vector<net> nets;
    std::vector<std::string> notes;
};

// Limits of one diagram on the 80-column screen: each line goes behind 21
// blanks, and the header, the pin labels and the closing lines take 7 rows.
inline constexpr std::size_t diagram_width = 59;
inline constexpr std::size_t diagram_height = 18;

// All 73 diagrams, in number order. Fails with an error text naming the line.
result<std::vector<wiring_diagram>> parse_hookup_nets(std::string_view text);

// "L20" and "L20-R6-R8".
std::string pin_text(const pin_ref& pin);
std::string net_text(const net& wires);

// The lines of one diagram's drawing and notes, each without its line end.
std::vector<std::string> draw_diagram(const wiring_diagram& diagram);

}  // namespace harnex
