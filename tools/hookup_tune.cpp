// Retunes the wiring of the hookup diagrams in data/hookup.nets for the
// devices we ship, and writes the table of the entries that are not clean,
// tests/tooling/wiring_exceptions.txt. Usage: hookup_tune [repository folder]
//
// Each diagram serves the pairs of codes that the tables send to it. Its
// wiring is chosen, in this order of importance: the most ordered pairs of
// starter devices that the pin-by-pin check finds right, each judged on the
// diagram as it is shown to the pair (without the wires to pins the two
// devices do not use); the textbook cable where the diagram serves a
// textbook pair of starter devices; the fewest table entries that the
// code-level check finds wrong for every device (errors), then for some
// (warnings); the fewest wires. The candidates are today's wiring and the cables made for each
// starter pair it serves, each improved by moving, adding and removing single
// pins, and adding single wires, while that helps. The notes are
// written anew: which code pairs XON/XOFF must pace, and where a C16
// device's ground is.
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "domain/cable_maker.h"
#include "domain/cable_plan.h"
#include "domain/hookup_drawing.h"
#include "domain/pair_check.h"
#include "domain/device_list.h"
#include "tooling/whole_files.h"
#include "tooling/wiring_check.h"

namespace {

using namespace harnex;

// Pairs whose textbook cable their diagram should show where that costs no
// starter pair: a PC's DB25 port with the dial-up modem (straight through),
// and two PCs (the full null modem). The maker makes those cables.
const std::pair<const char*, const char*> textbook_pairs[] = {
    {"PC-compatible, DB25 serial", "1200 bit/s dial-up modem"},
    {"PC-compatible, DB25 serial", "PC-compatible, DB25 serial"},
};

struct starter_pair {
    device_pins left;
    device_pins right;
    bool textbook;
};

// A cable's wires as a technician compares two cables: each net's pins
// and the nets in one order.
std::vector<net> compared(std::vector<net> nets) {
    auto pin_order = [](const pin_ref& a, const pin_ref& b) {
        return a.side != b.side ? a.side == 'L' : a.pin < b.pin;
    };
    for (net& wires : nets) std::sort(wires.begin(), wires.end(), pin_order);
    std::sort(nets.begin(), nets.end(), [&](const net& a, const net& b) {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), pin_order);
    });
    return nets;
}

std::string product_of(const device_record& record) {
    std::string name(record.product, sizeof record.product);
    return name.substr(0, name.find_last_not_of(' ') + 1);
}

struct score {
    int textbook = 0;  // textbook pairs shown their textbook cable
    int right = 0;     // starter pairs right
    int errors = 0, warnings = 0, wires = 0;
    bool fits = true;
    auto key() const { return std::tuple(fits, right, textbook, -errors, -warnings, -wires); }
    bool operator<(const score& other) const { return key() < other.key(); }
};

// Notes that hold for every pair the diagram serves, naming the codes.
std::vector<std::string> notes_for(const std::vector<table_entry>& entries,
                                   const std::vector<net>& nets) {
    std::vector<std::string> notes;
    std::map<std::string, std::vector<std::string>> paced;  // computer -> peripherals
    bool c16 = false;
    for (const table_entry& entry : entries) {
        if (paced_only_by_xon_xoff(*profile_of(entry.left), *profile_of(entry.right), nets))
            paced[entry.left].push_back(entry.right);
        c16 = c16 || entry.left == "C16" || entry.right == "C16";
    }
    for (const auto& [computer, peripherals] : paced) {
        std::string line = computer + " with ";
        for (std::size_t i = 0; i < peripherals.size(); ++i) {
            const std::string word = peripherals[i] + (i + 1 < peripherals.size() ? "," : ":");
            if (line.size() + word.size() + 1 > diagram_width) {
                notes.push_back(line);
                line = "  ";
            }
            line += (line.back() == ' ' ? "" : " ") + word;
        }
        notes.push_back(line + " no busy wire; use XON/XOFF.");
        if (notes.back().size() > diagram_width) {
            notes.back() = line;
            notes.emplace_back("  no busy wire; use XON/XOFF.");
        }
    }
    if (c16) notes.emplace_back("A C16 device's ground is not pin 7: see its display.");
    return notes;
}

class diagram_tuner {
public:
    diagram_tuner(std::vector<starter_pair> pairs, std::vector<table_entry> entries)
        : pairs_(std::move(pairs)), entries_(std::move(entries)) {}

    score rate(const std::vector<net>& nets) const {
        score s;
        for (const starter_pair& pair : pairs_) {
            const std::vector<net> shown = shown_nets(pair.left, pair.right, nets);
            s.right += cable_faults(pair.left, pair.right, shown).empty();
            s.textbook += pair.textbook &&
                          compared(shown) == compared(make_cable(pair.left, pair.right));
        }
        for (const table_entry& entry : entries_) {
            const verdict level =
                check_cable(*profile_of(entry.left), *profile_of(entry.right), nets).level;
            s.errors += level == verdict::error;
            s.warnings += level == verdict::warning;
        }
        std::size_t rows = 0;
        for (const net& wires : nets) {
            s.wires += static_cast<int>(wires.size()) - 1;
            std::size_t left = 0, right = 0;
            for (const pin_ref& p : wires) (p.side == 'L' ? left : right)++;
            rows += std::max(left, right);
        }
        // The diagram's own notes, and a row above and below them.
        s.fits = rows + notes_for(entries_, nets).size() + 2 <= diagram_height;
        return s;
    }

    std::vector<net> tune(const std::vector<net>& current) const {
        std::set<std::string> seen;
        std::vector<std::pair<score, std::vector<net>>> candidates;
        auto consider = [&](const std::vector<net>& nets) {
            std::string text;
            for (const net& wires : nets) text += net_text(wires) + ' ';
            if (seen.insert(text).second) candidates.emplace_back(rate(nets), nets);
        };
        consider(current);
        for (const starter_pair& pair : pairs_) consider(make_cable(pair.left, pair.right));
        std::stable_sort(candidates.begin(), candidates.end(),
                         [](const auto& a, const auto& b) { return b.first < a.first; });
        // The best few, improved pin by pin.
        std::vector<net> best = candidates.front().second;
        score best_score = candidates.front().first;
        for (std::size_t i = 0; i < std::min<std::size_t>(candidates.size(), 12); ++i) {
            std::vector<net> improved = improve(candidates[i].second);
            const score s = rate(improved);
            if (best_score < s) {
                best = improved;
                best_score = s;
            }
        }
        return best;
    }


private:
    // Single-pin moves while one helps.
    std::vector<net> improve(std::vector<net> nets) const {
        score current = rate(nets);
        for (bool better = true; better;) {
            better = false;
            for (const std::vector<net>& next : neighbours(nets)) {
                const score s = rate(next);
                if (current < s) {
                    nets = next;
                    current = s;
                    better = true;
                    break;
                }
            }
        }
        return nets;
    }

    static void drop_small(std::vector<net>& nets) {
        nets.erase(std::remove_if(nets.begin(), nets.end(),
                                  [](const net& n) { return n.size() < 2; }),
                   nets.end());
    }

    std::vector<std::vector<net>> neighbours(const std::vector<net>& nets) const {
        std::vector<std::vector<net>> next;
        std::set<std::pair<char, int>> used;
        for (const net& wires : nets)
            for (const pin_ref& p : wires) used.insert({p.side, p.pin});
        // Remove a pin, or move it to another net.
        for (std::size_t n = 0; n < nets.size(); ++n)
            for (std::size_t i = 0; i < nets[n].size(); ++i) {
                std::vector<net> removed = nets;
                const pin_ref pin = removed[n][i];
                removed[n].erase(removed[n].begin() + static_cast<long>(i));
                for (std::size_t m = 0; m < nets.size(); ++m) {
                    if (m == n) continue;
                    std::vector<net> moved = removed;
                    moved[m].push_back(pin);
                    drop_small(moved);
                    next.push_back(moved);
                }
                drop_small(removed);
                next.push_back(removed);
            }
        // Add an unused pin to a net, or join two unused pins.
        std::vector<pin_ref> unused;
        for (const char side : {'L', 'R'})
            for (int pin = 4; pin <= pin_count; ++pin)
                if (pin != 7 && pin != 22 && !used.count({side, pin})) unused.push_back({side, pin});
        for (const pin_ref& pin : unused) {
            for (std::size_t n = 0; n < nets.size(); ++n) {
                std::vector<net> added = nets;
                added[n].push_back(pin);
                next.push_back(added);
            }
        }
        // Two unused control pins, one on each side, as a new wire.
        constexpr int control_pins[] = {4, 5, 6, 8, 11, 19, 20, 25};
        for (const int left : control_pins)
            for (const int right : control_pins)
                if (!used.count({'L', left}) && !used.count({'R', right})) {
                    std::vector<net> joined = nets;
                    joined.push_back({{'L', left}, {'R', right}});
                    next.push_back(joined);
                }
        return next;
    }

    std::vector<starter_pair> pairs_;
    std::vector<table_entry> entries_;
};

// A net's pins as a technician reads them down the drawing: the left pins,
// then the right, each side in pin order.
void in_drawing_order(net& wires) {
    std::sort(wires.begin(), wires.end(), [](const pin_ref& a, const pin_ref& b) {
        return a.side != b.side ? a.side == 'L' : a.pin < b.pin;
    });
}

std::string nets_line(int number, const std::vector<net>& nets) {
    std::string line = diagram_key(number);
    for (const net& wires : nets) line += ' ' + net_text(wires);
    return line;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string root = std::string(argc > 1 ? argv[1] : ".") + "/";
    const std::optional<std::string> source = read_whole_file(root + "data/hookup.nets");
    const std::optional<std::string> devices_text = read_whole_file(root + "data/devices.txt");
    if (!source || !devices_text) {
        std::cerr << "hookup_tune: cannot read data/hookup.nets or data/devices.txt\n";
        return 1;
    }
    result<std::vector<wiring_diagram>> parsed = parse_hookup_nets(*source);
    if (!parsed) {
        std::cerr << "hookup_tune: " << parsed.error() << '\n';
        return 1;
    }
    const result<std::vector<device_record>> built = build_device_list(*devices_text);
    if (!built) {
        std::cerr << "hookup_tune: " << built.error() << '\n';
        return 1;
    }
    std::vector<wiring_diagram>& diagrams = *parsed;
    const std::vector<device_record>& records = *built;

    // The starter pairs and table entries that each diagram serves.
    std::map<int, std::vector<starter_pair>> pairs;
    for (const device_record& first : records)
        for (const device_record& second : records) {
            const cable_plan plan = plan_cable(first, second);
            if (plan.lookup.outcome != lookup_outcome::diagram) continue;
            const device_record& left = plan.swapped ? second : first;
            const device_record& right = plan.swapped ? first : second;
            bool textbook = false;
            for (const auto& [l, r] : textbook_pairs)
                textbook = textbook || (product_of(left) == l && product_of(right) == r);
            pairs[plan.lookup.diagram].push_back({plan.left, plan.right, textbook});
        }
    std::map<int, std::vector<table_entry>> entries;
    for (const table_entry& entry : table_entries()) entries[entry.diagram].push_back(entry);

    int served = 0, right = 0, errors = 0, warnings = 0;
    std::string exceptions;
    for (wiring_diagram& diagram : diagrams) {
        diagram_tuner tuner(pairs[diagram.number], entries[diagram.number]);
        diagram.nets = tuner.tune(diagram.nets);
        for (net& wires : diagram.nets) in_drawing_order(wires);
        diagram.notes = notes_for(entries[diagram.number], diagram.nets);
        const score s = tuner.rate(diagram.nets);
        served += static_cast<int>(pairs[diagram.number].size());
        right += s.right;
        for (const table_entry& entry : entries[diagram.number]) {
            const cable_check check =
                check_cable(*profile_of(entry.left), *profile_of(entry.right), diagram.nets);
            if (check.level == verdict::clean) continue;
            errors += check.level == verdict::error;
            warnings += check.level == verdict::warning;
            std::set<std::string> rules;
            for (const rule_break& b : check.breaks) rules.insert(rule_name(b.rule));
            std::string names;
            for (const std::string& rule : rules) names += (names.empty() ? "" : ",") + rule;
            const std::string key = diagram_key(diagram.number);
            exceptions += entry.left + ' ' + entry.right + ' ' + key + ' ' +
                          (check.level == verdict::error ? "error" : "warning") + ' ' + names +
                          " -- ";
            const std::size_t shared = entries[diagram.number].size() - 1;
            exceptions += shared == 0 ? "the only entry of " + key
                                      : "shares " + key + " with " +
                                            std::to_string(shared) + " other entries";
            exceptions += "; tuned for its starter pairs (" + std::to_string(s.right) + " of " +
                          std::to_string(pairs[diagram.number].size()) + " right): " +
                          describe(check.breaks.front()) + '\n';
        }
    }

    // hookup.nets: its comment header, then each diagram's wiring and notes.
    std::string text;
    std::istringstream lines(*source);
    for (std::string line; std::getline(lines, line) && (line.empty() || line[0] == '#');)
        text += line + '\n';
    for (const wiring_diagram& diagram : diagrams) {
        text += nets_line(diagram.number, diagram.nets) + '\n';
        for (const std::string& note : diagram.notes)
            text += nets_line(diagram.number, {}) + " note " + note + '\n';
    }
    std::string table;
    std::istringstream old_lines(
        read_whole_file(root + "tests/tooling/wiring_exceptions.txt").value_or(""));
    for (std::string line; std::getline(old_lines, line) && (line.empty() || line[0] == '#');)
        table += line + '\n';
    if (!write_whole_file(root + "data/hookup.nets", text) ||
        !write_whole_file(root + "tests/tooling/wiring_exceptions.txt", table + exceptions)) {
        std::cerr << "hookup_tune: cannot write the results\n";
        return 1;
    }
    std::printf("starter pairs served by the tables: %d, right with the standard diagram: %d\n",
                served, right);
    std::printf("table entries with an error: %d, with a warning only: %d\n", errors, warnings);
    return 0;
}
