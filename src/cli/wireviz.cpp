/*
 * Writes one cable as a WireViz YAML document: two connectors, the cable W1 and the connections
 * between them. The nets are first turned into wires, which join the two sides, and loops, which
 * join pins of the same side. Pins are printed in the numbers of each side's connector, while
 * labels are looked up by DB25 pin.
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
    // A quote or backslash inside the text gets a backslash before it, so that it cannot end the
    // string early or start an escape.
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + '"';
}

const char* connector_type(connector kind) {
    switch (kind) {
        case connector::de9: return "DE9";
        case connector::rj45:
        case connector::rolled: return "RJ45";
        case connector::db25: break;
    }
    return "DB25";
}

// The connector's pins that carry a DB25 pin's signal: its own, and its
// twin where the connector has one (the rolled ground on 4 and 5).
std::vector<int> shown_pins(const end_numbering& end, int db25_pin) {
    // The pin's own number comes first and a twin of 0 means none, so the result has one or two
    // entries.
    std::vector<int> pins{end.shown(db25_pin)};
    if (const int twin = end.twin(db25_pin); twin != 0) pins.push_back(twin);
    return pins;
}

}  // namespace

void write_wireviz(const std::vector<net>& nets, const std::vector<std::string>& notes,
                   const pin_numbering& numbering, const device_record& left,
                   const device_record& right, std::ostream& out) {
    std::string left_name = field(left.product), right_name = field(right.product);
    // The names are mapping keys and are used again under connections, so two equal products need
    // a suffix to stay apart.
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
        // Each side's pins as shown, the first pin's twin beside it.
        std::vector<int> l, r;
        // How many numbers each side's first pin gave: 1, or 2 with a twin. With left pins 4 and 5
        // from one twinned pin and right pin 7, the wires are 4-7 and 5-7, the shorter side
        // repeating its last number. A side without pins gets no wire, and that test also keeps
        // the subtraction of 1 from wrapping.
        std::size_t l_first = 0, r_first = 0;
        for (const pin_ref& p : pins) {
            std::vector<int>& shown = p.side == 'L' ? l : r;
            std::size_t& first = p.side == 'L' ? l_first : r_first;
            const std::vector<int> own = shown_pins(numbering.of(p.side), p.pin);
            if (shown.empty()) first = own.size();
            shown.insert(shown.end(), own.begin(), own.end());
        }
        // A wire from each pin of one side's first to each of the other's.
        for (std::size_t i = 0; i < std::max(l_first, r_first) && !l.empty() && !r.empty(); ++i)
            wires.push_back({l[std::min(i, l_first - 1)], r[std::min(i, r_first - 1)]});
        // Further pins are looped to the side's first one. A twin of the first pin already has its
        // own wire, so it is looped only when the other side is empty: 4 and 5 alone give the loop
        // 4-5.
        for (std::size_t i = 1; i < l.size(); ++i)
            if (i >= l_first || r.empty()) left_loops.emplace_back(l.front(), l[i]);
        for (std::size_t i = 1; i < r.size(); ++i)
            if (i >= r_first || l.empty()) right_loops.emplace_back(r.front(), r[i]);
    }
    auto write_connector = [&](const std::string& name, const device_record& record, char side,
                               const std::vector<std::pair<int, int>>& loops) {
        std::vector<std::pair<int, int>> used;  // the number shown, the DB25 pin
        for (const net& pins : nets)
            for (const pin_ref& p : pins)
                if (p.side == side)
                    for (const int shown : shown_pins(numbering.of(side), p.pin))
                        used.emplace_back(shown, p.pin);
        // Sorting the pairs by shown number keeps pins and pinlabels in step, since both lists are
        // printed from this one.
        std::sort(used.begin(), used.end());
        out << "  " << quoted(name) << ":\n    type: " << connector_type(numbering.of(side).kind)
            << "\n    subtype: "
            << quoted(field(record.port)) << "\n    pins: [";
        for (std::size_t i = 0; i < used.size(); ++i) out << (i ? ", " : "") << used[i].first;
        out << "]\n    pinlabels: [";
        for (std::size_t i = 0; i < used.size(); ++i) {
            // DB25 pins count from 1 and the record's array from 0, so pin 7 reads entry 6. A pin
            // without an abbreviation is labelled with its shown number.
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
        // The notes are joined with single spaces while still in code page 437, then converted
        // once as a whole.
        std::string text;
        for (const std::string& note : notes) text += (text.empty() ? "" : " ") + note;
        out << "    notes: " << quoted(utf8(text)) << '\n';
    }
    // The three lists are matched by position, so each is printed from wires in the same order.
    // The wires 4-7 and 5-7 give [4, 5], [1, 2] and [7, 7].
    out << "connections:\n  -\n    - " << quoted(left_name) << ": [";
    for (std::size_t i = 0; i < wires.size(); ++i) out << (i ? ", " : "") << wires[i].left_pin;
    out << "]\n    - W1: [";
    for (std::size_t i = 0; i < wires.size(); ++i) out << (i ? ", " : "") << i + 1;
    out << "]\n    - " << quoted(right_name) << ": [";
    for (std::size_t i = 0; i < wires.size(); ++i) out << (i ? ", " : "") << wires[i].right_pin;
    out << "]\n";
}

}  // namespace harnex
