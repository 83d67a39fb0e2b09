// Draws each diagram for the technician: the left device's pin numbers down
// the left edge, the right device's under the right "pins" label, a line for
// each wire, and each jumper as a bracket on its own side (code page 437
// line-drawing characters).
#include "domain/hookup_drawing.h"

#include <algorithm>
#include <cstdio>

namespace harnex {
namespace {

// Line-drawing characters of code page 437.
constexpr char horizontal = '\xC4';
constexpr char down_right = '\xDA';  // top-left corner
constexpr char down_left = '\xBF';   // top-right corner
constexpr char up_right = '\xC0';    // bottom-left corner
constexpr char up_left = '\xD9';     // bottom-right corner
constexpr char tee_down = '\xC2';
constexpr char tee_left = '\xB4';   // joins from the left side
constexpr char tee_right = '\xC3';  // joins towards the right side

// Columns of a drawing line (the screen adds 21): the left pin number ends
// at column 1, its jumper bracket is at 4, the right bracket at 26, and the
// right pin number starts at 29, under the right "pins" label.
constexpr std::size_t left_bracket = 4;
constexpr std::size_t right_bracket = 26;
constexpr std::size_t right_number = 29;

// The bracket that gathers one side's pins of a net, on the net's row-th
// line: a plain wire for a single pin, else a corner on the first and last
// lines (a tee on the first when the net goes across) and tees between.
char bracket_at(std::size_t row, std::size_t pins, bool across, char first, char last,
                char between) {
    if (pins == 1) return horizontal;
    if (row == 0) return across ? tee_down : first;
    if (row + 1 == pins) return last;
    return between;
}

void draw_net(const net& wires, const pin_numbering& numbering, std::vector<std::string>& lines) {
    std::vector<int> left, right;
    for (const pin_ref& p : wires) (p.side == 'L' ? left : right).push_back(numbering.shown(p));
    const std::size_t rows = std::max(left.size(), right.size());
    const bool across = !left.empty() && !right.empty();
    for (std::size_t row = 0; row < rows; ++row) {
        std::string line(right_number + 2, ' ');
        if (row < left.size()) {
            char number[4];
            std::snprintf(number, sizeof number, "%2d", left[row]);
            line.replace(0, 2, number);
            line[3] = horizontal;
            line[left_bracket] = bracket_at(row, left.size(), across, down_left, up_left, tee_left);
        }
        if (row == 0 && across)
            std::fill(line.begin() + left_bracket + 1, line.begin() + right_bracket, horizontal);
        if (row < right.size()) {
            char number[4];
            std::snprintf(number, sizeof number, "%d", right[row]);
            line.replace(right_number, std::string_view(number).size(), number);
            line[right_bracket + 1] = horizontal;
            line[right_bracket] =
                bracket_at(row, right.size(), across, down_right, up_right, tee_right);
        }
        line.erase(line.find_last_not_of(' ') + 1);
        lines.push_back(line);
    }
}

}  // namespace

std::vector<std::string> draw_diagram(const std::vector<net>& nets, const pin_numbering& numbering,
                                      const std::vector<std::string>& notes) {
    std::vector<std::string> lines;
    for (const net& wires : nets) draw_net(wires, numbering, lines);
    if (!notes.empty()) lines.emplace_back();
    lines.insert(lines.end(), notes.begin(), notes.end());
    return lines;
}

std::vector<std::string> draw_diagram(const wiring_diagram& diagram) {
    return draw_diagram(diagram.nets, pin_numbering{}, diagram.notes);
}

std::string pins_line(const pin_numbering& numbering) {
    // "pins" over each column of numbers, the connector's five columns
    // before it on an end that is not DB25.
    std::string line = "               pins                               pins";
    line.replace(10, 5, pins_label(numbering.left.kind));
    line.replace(45, 5, pins_label(numbering.right.kind));
    return line;
}

}  // namespace harnex
