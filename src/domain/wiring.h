// The wire model: the pins of a cable's two devices, the nets that join
// them and a whole diagram, with the text notation of hookup.nets.
//
// hookup.nets holds one line per diagram, "Gnn NET NET ...", where a NET is
// two or more pin references joined by "-" and a pin reference is L or R (the
// device named on the left or the right of the header) and a pin number 1 to
// 25: "L2-R3" is a wire, "L4-L5" a jumper, "L20-R6-R8" a wire to two pins.
// Lines "Gnn note TEXT" add a note under the drawing; lines beginning with
// "#" are comments; blank lines are ignored.
#pragma once

#include <array>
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

// All 73 diagrams, in number order. Fails with an error text naming the line.
result<std::vector<wiring_diagram>> parse_hookup_nets(std::string_view text);

// Which net of a cable each pin is in.
class net_index {
public:
    explicit net_index(const std::vector<net>& nets);
    // The net's position in the cable, or -1 when the pin is in none.
    int of(const pin_ref& pin) const;
    bool joined(const pin_ref& a, const pin_ref& b) const { return of(a) >= 0 && of(a) == of(b); }

private:
    std::array<std::array<int, 26>, 2> nets_;  // left, right; by pin number
};

// The cable with the input taken out of its net and joined to the
// output's (a net of the two when the output is in none).
std::vector<net> moved_to(const std::vector<net>& nets, const pin_ref& input, const pin_ref& output);

// "L20" and "L20-R6-R8".
std::string pin_text(const pin_ref& pin);
std::string net_text(const net& wires);

}  // namespace harnex
