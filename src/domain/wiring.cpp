// The notation of hookup.nets: pin references, nets and whole diagrams.
#include "domain/wiring.h"

#include <algorithm>
#include <utility>

#include "domain/hookup_tables.h"

namespace harnex {
namespace {

// Reads the text of hookup.nets into diagrams, and works on the nets of a cable held in memory.
// parse_hookup_nets goes line by line: split_words cuts the line, diagram_of_key picks the slot
// the line belongs to, and parse_nets builds the nets from pins that parse_pin has checked. The
// first error ends the whole parse, so a caller gets the full set of diagrams or a text saying
// what is wrong. net_index, moved_to and the text functions need no parse and take nets from
// anywhere.
std::vector<std::string_view> split_words(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t position = 0;
    while (true) {
        position = line.find_first_not_of(" \t", position);
        if (position == std::string_view::npos) break;
        const std::size_t end = std::min(line.find_first_of(" \t", position), line.size());
        words.push_back(line.substr(position, end - position));
        position = end;
    }
    return words;
}

// "G01".."G73" as its number, else 0.
int diagram_of_key(std::string_view word) {
    // "G07" gives 7; "G00" gives 0 by its own digits, so it is refused like a malformed key.
    if (word.size() != 3 || word[0] != 'G' || word[1] < '0' || word[1] > '9' || word[2] < '0' ||
        word[2] > '9')
        return 0;
    const int number = (word[1] - '0') * 10 + (word[2] - '0');
    return number <= diagram_count ? number : 0;
}

// Leaves pin untouched on failure. A leading zero is refused, so each pin has one spelling: "L5"
// passes, "L05" and "R26" do not.
bool parse_pin(std::string_view word, pin_ref& pin) {
    if (word.size() < 2 || word.size() > 3 || (word[0] != 'L' && word[0] != 'R') || word[1] == '0')
        return false;
    int number = 0;
    for (char c : word.substr(1)) {
        if (c < '0' || c > '9') return false;
        number = number * 10 + (c - '0');
    }
    if (number < 1 || number > 25) return false;
    pin = {word[0], number};
    return true;
}

// One wiring line's nets after its key.
result<std::vector<net>> parse_nets(const std::vector<std::string_view>& words) {
    if (words.size() < 2) return error_text{"no nets"};
    std::vector<net> nets;
    for (std::size_t i = 1; i < words.size(); ++i) {
        net wires;
        std::string_view rest = words[i];
        while (true) {
            const std::size_t dash = rest.find('-');
            pin_ref pin;
            // At the last pin dash is npos and substr takes all that remains. A stray dash, as in
            // "L2-", leaves an empty piece, which parse_pin refuses by its length.
            if (!parse_pin(rest.substr(0, dash), pin))
                return error_text{"bad pin reference in \"" + std::string(words[i]) + '"'};
            // A pin may stand only once in a line. The net being built is not in nets yet, so it
            // needs the second check below.
            for (const net& other : nets)
                if (std::find(other.begin(), other.end(), pin) != other.end())
                    return error_text{pin_text(pin) + " is in two nets"};
            if (std::find(wires.begin(), wires.end(), pin) != wires.end())
                return error_text{pin_text(pin) + " is in two nets"};
            wires.push_back(pin);
            if (dash == std::string_view::npos) break;
            rest.remove_prefix(dash + 1);
        }
        if (wires.size() < 2)
            return error_text{"net \"" + std::string(words[i]) + "\" joins fewer than two pins"};
        nets.push_back(wires);
    }
    return nets;
}

}  // namespace

// Slots are indexed by pin number itself, so slot 0 stays unused. Pins out of range are skipped,
// and a pin listed in two nets keeps the later one.
net_index::net_index(const std::vector<net>& nets) {
    for (auto& side : nets_) side.fill(-1);
    for (std::size_t i = 0; i < nets.size(); ++i)
        for (const pin_ref& p : nets[i])
            if (p.pin >= 1 && p.pin <= 25)
                nets_[p.side == 'L' ? 0 : 1][static_cast<std::size_t>(p.pin)] = static_cast<int>(i);
}

int net_index::of(const pin_ref& pin) const {
    if (pin.pin < 1 || pin.pin > 25) return -1;
    return nets_[pin.side == 'L' ? 0 : 1][static_cast<std::size_t>(pin.pin)];
}

std::string pin_text(const pin_ref& pin) { return pin.side + std::to_string(pin.pin); }

std::string net_text(const net& wires) {
    std::string text;
    for (const pin_ref& p : wires) {
        if (!text.empty()) text += '-';
        text += pin_text(p);
    }
    return text;
}

result<std::vector<wiring_diagram>> parse_hookup_nets(std::string_view text) {
    std::vector<wiring_diagram> diagrams(diagram_count);
    std::vector<bool> wired(diagram_count, false);
    int line_number = 0;
    for (std::size_t position = 0; position < text.size();) {
        std::size_t end = text.find('\n', position);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(position, end - position);
        position = end + 1;
        ++line_number;
        // A carriage return left here would cling to the last pin reference and make parse_pin
        // refuse it.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::vector<std::string_view> words = split_words(line);
        // The empty test comes first because front() needs a line with at least one character.
        if (words.empty() || line.front() == '#') continue;
        auto fail = [&](const std::string& why) {
            return error_text{"line " + std::to_string(line_number) + ": " + why};
        };
        const int number = diagram_of_key(words[0]);
        // The test of the first character refuses an indented key, which split_words would let
        // through.
        if (number == 0 || line.front() != 'G') return fail("expected a key G01 to G73");
        wiring_diagram& diagram = diagrams[static_cast<std::size_t>(number - 1)];
        diagram.number = number;
        if (words.size() >= 2 && words[1] == "note") {
            // The note is cut from the line, not joined from words, so spacing inside it survives.
            // The key cannot contain "note", so the first match is the keyword.
            std::string_view note = line.substr(line.find("note") + 4);
            note.remove_prefix(std::min(note.find_first_not_of(" \t"), note.size()));
            // For a note of blanks alone, find_last_not_of gives npos and adding 1 wraps to 0,
            // leaving the empty text refused below.
            note = note.substr(0, note.find_last_not_of(" \t") + 1);
            if (note.empty()) return fail("empty note");
            if (note.front() == '.') return fail("a note must not begin with \".\"");
            diagram.notes.emplace_back(note);
            continue;
        }
        if (wired[static_cast<std::size_t>(number - 1)])
            return fail(std::string(words[0]) + " is wired twice");
        wired[static_cast<std::size_t>(number - 1)] = true;
        result<std::vector<net>> nets = parse_nets(words);
        if (!nets) return fail(nets.error());
        diagram.nets = std::move(*nets);
    }
    // Notes do not count as wiring, so a diagram with only notes fails here.
    for (int number = 1; number <= diagram_count; ++number)
        if (!wired[static_cast<std::size_t>(number - 1)])
            return error_text{diagram_key(number) + " has no wiring line"};
    return diagrams;
}

// With nets L2-R3 and L4-L5, moving R3 to L4 gives L2 and L4-L5-R3. The net left short stays in
// the list, so the other nets keep their positions.
std::vector<net> moved_to(const std::vector<net>& nets, const pin_ref& input, const pin_ref& output) {
    std::vector<net> moved = nets;
    for (net& wires : moved) std::erase(wires, input);
    const auto target = std::find_if(moved.begin(), moved.end(), [&](const net& wires) {
        return std::find(wires.begin(), wires.end(), output) != wires.end();
    });
    if (target == moved.end())
        moved.push_back({output, input});
    else
        target->push_back(input);
    return moved;
}

}  // namespace harnex
