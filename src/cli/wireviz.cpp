/*
 * Writes one cable as YAML in a single pass over the stream, after sorting out the nets. Each net
 * is split into its left and right pins, which yield at most one wire and any number of loops. The
 * connector blocks then draw on the nets, the loops and the device records, while the wires give
 * the cable's count and the three parallel lists of the connections, where entries at the same
 * position belong together.
 */
#include "cli/wireviz.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "cli/script_text.h"

namespace harnex {
namespace {

// A YAML double-quoted string.
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + '"';
}

}  // namespace

void write_wireviz(const std::vector<net>& nets, const std::vector<std::string>& notes,
                   const pin_numbering& numbering, const device_record& left,
                   const device_record& right, std::ostream& out) {
    std::string left_name = field(left.product), right_name = field(right.product);
    // The names are keys of one YAML mapping and are used again under connections, so two devices
    // of the same product need different ones.
    if (left_name == right_name) {
        left_name += " (left)";
        right_name += " (right)";
    }
    struct wire {
        int left_pin, right_pin;
    };
    std::vector<wire> wires;
    std::vector<std::pair<int, int>> left_loops, right_loops;
    for (const net& pins : nets) {
        std::vector<int> l, r;
        for (const pin_ref& p : pins) (p.side == 'L' ? l : r).push_back(numbering.shown(p));
        // The first pin of each side carries the wire, and the side's other pins are looped to it:
        // left 2, 3 and right 5, 6 give wire 2-5 and loops 2-3 and 5-6. A net on one side only
        // gives loops alone.
        if (!l.empty() && !r.empty()) wires.push_back({l.front(), r.front()});
        for (std::size_t i = 1; i < l.size(); ++i) left_loops.emplace_back(l.front(), l[i]);
        for (std::size_t i = 1; i < r.size(); ++i) right_loops.emplace_back(r.front(), r[i]);
    }
    auto write_connector = [&](const std::string& name, const device_record& record, char side,
                               const std::vector<std::pair<int, int>>& loops) {
        std::vector<std::pair<int, int>> used;  // the number shown, the DB25 pin
        for (const net& pins : nets)
            for (const pin_ref& p : pins)
                if (p.side == side) used.emplace_back(numbering.shown(p), p.pin);
        // Sorted by the number shown; the pins and pinlabels lists are both written from this
        // order and so stay in step.
        std::sort(used.begin(), used.end());
        out << "  " << quoted(name) << ":\n    type: "
            << (numbering.of(side) == connector::de9 ? "DE9" : "DB25") << "\n    subtype: "
            << quoted(field(record.port)) << "\n    pins: [";
        for (std::size_t i = 0; i < used.size(); ++i) out << (i ? ", " : "") << used[i].first;
        out << "]\n    pinlabels: [";
        for (std::size_t i = 0; i < used.size(); ++i) {
            // Labels are looked up by DB25 pin, whatever number is shown; pins count from 1, the
            // array from 0.
            const std::string label = field(record.pins[used[i].second - 1].abbreviation);
            out << (i ? ", " : "")
                << quoted(label.empty() ? std::to_string(used[i].first) : label);
        }
        out << "]\n";
        if (!loops.empty()) {
            out << "    loops:\n";
            for (const auto& [a, b] : loops) out << "      - [" << a << ", " << b << "]\n";
        }
    };
    out << "connectors:\n";
    write_connector(left_name, left, 'L', left_loops);
    write_connector(right_name, right, 'R', right_loops);
    out << "cables:\n  W1:\n    wirecount: " << wires.size() << "\n    type: RS-232 cable\n";
    if (!notes.empty()) {
        std::string text;
        // Joined while still in code page 437, and converted once below.
        for (const std::string& note : notes) text += (text.empty() ? "" : " ") + note;
        out << "    notes: " << quoted(utf8(text)) << '\n';
    }
    out << "connections:\n  -\n    - " << quoted(left_name) << ": [";
    for (std::size_t i = 0; i < wires.size(); ++i) out << (i ? ", " : "") << wires[i].left_pin;
    out << "]\n    - W1: [";
    // The cable's wires are numbered from 1, in the order of the wires list.
    for (std::size_t i = 0; i < wires.size(); ++i) out << (i ? ", " : "") << i + 1;
    out << "]\n    - " << quoted(right_name) << ": [";
    for (std::size_t i = 0; i < wires.size(); ++i) out << (i ? ", " : "") << wires[i].right_pin;
    out << "]\n";
}

}  // namespace harnex
