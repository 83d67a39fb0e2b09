// What a pin configuration code tells about a device's pins, and the check
// of a cable against two such profiles.
#include "design/wiring_check.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "design/hookup_tables.h"
#include "devices/record.h"

namespace harnex {
namespace {

// Judges a cable, given as nets of joined pins, against what the pin codes of its two ends
// promise. A compact table of letters per code is expanded once into profiles that give each pin a
// role, sure or possible, and list the busy outputs of peripherals. check_cable maps pins to nets,
// then tests data, grounds, drivers and busy lines in turn, collecting each break and the worst
// level. The busy rules take the left side as the computer, so callers must pass the ends in that
// order. table_entries lists the code pairs of the hookup tables with their diagram numbers.
enum class standard_role { unused, output, input };

// The usual direction of a pin. A device that sends on pin 2 drives 4 and 20 and listens on 5, 6,
// 8 and 22; one that sends on pin 3 has these the other way round. Pins 11, 19 and 25 count for
// peripherals alone, as outputs whichever pin sends.
standard_role standard_role_of(int pin, bool sends_on_3, bool peripheral) {
    switch (pin) {
        case 4:
        case 20: return sends_on_3 ? standard_role::input : standard_role::output;
        case 5:
        case 6:
        case 8:
        case 22: return sends_on_3 ? standard_role::output : standard_role::input;
        case 11:
        case 19:
        case 25: return peripheral ? standard_role::output : standard_role::unused;
        default: return standard_role::unused;
    }
}

struct code_letters {
    const char* code;
    bool sends_on_3;    // its devices send on pin 3 (pin 2 not "F" and pin 3 not "T")
    const char* fixed;  // the letters every device of the code has, as "4F 5_ 20T",
                        // and "6~F" for a signal pin that none has as F
    int flow;           // the FLOW CTRL value every device of the code has, else -1
};

// What the classifier rules leave every device of each code with; a blank
// is written "_". A pin that the rules keep from being F ("not F") is "~F":
// it may be an input or unused, but never drives.
constexpr code_letters fixed_letters[] = {
    {"C01", false, "4F 20F", -1},
    {"C02", true, "11T 19_ 20T", -1},
    {"C03", true, "8T", -1},
    {"C04", false, "4F 20T", -1},
    {"C05", false, "4F 20_", -1},
    {"C06", true, "5_ 6_ 8_", -1},
    {"C07", false, "4_ 20F", -1},
    {"C08", false, "4F 5_ 6_ 8_ 20F", -1},
    {"C09", true, "20T", -1},
    {"C10", true, "", -1},
    {"C11", false, "4F 6_ 20F", -1},
    {"C12", true, "4_ 5_ 6_ 8_ 20T", -1},
    {"C13", true, "5T 6_ 8_", -1},
    {"C14", true, "11_ 19_ 20T", -1},
    {"C15", true, "5T 6~F 8T", -1},
    {"C16", true, "1T 2T 3F 4F 6T 7F 8T", -1},
    {"P01", false, "19F 20F", 19},
    {"P02", false, "4F 5T 20~F", 0},
    {"P03", false, "4F 20F", 20},
    {"P04", false, "11F 20F", 11},
    {"P05", false, "11F 20F", 11},
    {"P06", false, "4~F 20F", -1},
    {"P07", false, "4_ 11F 20F", 11},
    {"P08", false, "4F 8_ 11_ 19_ 20F", 20},
    {"P09", false, "4F 20F", 4},
    {"P10", false, "4F 20F", 0},
    {"P11", false, "4~F 20F", 20},
    {"P12", false, "4F 5T 20~F", 4},
    {"P13", false, "5_ 8_ 19F 20F", 19},
    {"P14", true, "4_ 5_ 6_ 8F 20_", -1},
    {"P15", false, "4F 5T 6T 8T 20F 25F", 25},
};

// Builds a profile in layers, each overriding the one before: usual directions, the code's
// letters, then the ground and data pins. C01 with "4F 20F" ends with 4 and 20 as sure outputs, 5,
// 6, 8 and 22 as possible inputs, and 11, 19 and 25 unused.
code_profile profile_from(const code_letters& letters) {
    code_profile profile;
    profile.sends_on_3 = letters.sends_on_3;
    const bool peripheral = letters.code[0] == 'P';
    for (int pin = 1; pin <= pin_count; ++pin) {
        // The usual direction is no more than a likelihood, so it gives the "maybe" roles; just
        // the letters below make a pin sure.
        switch (standard_role_of(pin, letters.sends_on_3, peripheral)) {
            case standard_role::output: profile.roles[pin] = pin_role::maybe_output; break;
            case standard_role::input: profile.roles[pin] = pin_role::maybe_input; break;
            default: profile.roles[pin] = pin_role::unused; break;
        }
    }
    for (const char* at = letters.fixed; *at;) {
        char* end = nullptr;
        // strtol stops at the letter after the number, so "20T" yields pin 20 and leaves end on
        // the T.
        const long pin = std::strtol(at, &end, 10);
        const char letter = *end;
        profile.roles[static_cast<std::size_t>(pin)] = letter == 'F'   ? pin_role::output
                                                       : letter == 'T' ? pin_role::input
                                                       : letter == '~' ? pin_role::maybe_input
                                                                       : pin_role::unused;
        // "~F" takes two characters; skipping one would leave the F to be read as the next entry.
        at = end + (letter == '~' ? 2 : 1);
        while (*at == ' ') ++at;
    }
    // Set after the letters so that these four pins have the same role in every profile: C16 lists
    // 1T, 2T, 3F and 7F, and they are replaced here. It also keeps them out of the search for sure
    // outputs below.
    profile.roles[1] = profile.roles[7] = pin_role::ground;
    profile.roles[2] = profile.roles[3] = pin_role::data;
    if (!peripheral) return profile;
    // A named flow pin counts as busy only if it is a sure output: P01 names 19 and has 19F, so
    // its list is 19. P10 has flow 0 with "4F 20F", so the other branch lists both 4 and 20.
    if (letters.flow > 0 &&
        profile.roles[static_cast<std::size_t>(letters.flow)] == pin_role::output) {
        profile.busy_pins.push_back(letters.flow);
    } else if (letters.flow <= 0) {
        // No flow pin that every device of the code names: a FLOW CTRL field
        // in words reads as 0, so any sure output may be the busy line.
        for (int pin = 1; pin <= pin_count; ++pin)
            if (profile.roles[static_cast<std::size_t>(pin)] == pin_role::output)
                profile.busy_pins.push_back(pin);
    }
    return profile;
}

// Built on the first call and kept until the program ends, so the pointers that profile_of returns
// stay valid.
const std::array<code_profile, std::size(fixed_letters)>& profiles() {
    static const auto table = [] {
        std::array<code_profile, std::size(fixed_letters)> built;
        // Keeps the order of fixed_letters, since profile_of uses an index found there to pick
        // from this table.
        for (std::size_t i = 0; i < built.size(); ++i) built[i] = profile_from(fixed_letters[i]);
        return built;
    }();
    return table;
}

// Which net each pin of the two sides is in; -1 for none.
struct net_map {
    std::array<int, 26> left;
    std::array<int, 26> right;

    // Pins in no net keep -1. A pin listed in two nets ends up with the later one.
    explicit net_map(const std::vector<net>& nets) {
        left.fill(-1);
        right.fill(-1);
        for (std::size_t i = 0; i < nets.size(); ++i)
            for (const pin_ref& p : nets[i]) of(p) = static_cast<int>(i);
    }
    int& of(const pin_ref& p) {
        return (p.side == 'L' ? left : right)[static_cast<std::size_t>(p.pin)];
    }
    int of(const pin_ref& p) const {
        return (p.side == 'L' ? left : right)[static_cast<std::size_t>(p.pin)];
    }
};

// Pins over which a computer can be paced.
constexpr int handshake_pins[] = {4, 5, 6, 8, 11, 19, 20};

bool is_input(pin_role role) { return role == pin_role::input || role == pin_role::maybe_input; }

// The pins are labelled as left ones, so this suits the left profile alone. Possible inputs are
// included: C01 gives 5, 6 and 8, while C08, with these unused, gives an empty list.
std::vector<pin_ref> handshake_inputs(const code_profile& computer) {
    std::vector<pin_ref> inputs;
    for (int pin : handshake_pins)
        if (is_input(computer.roles[static_cast<std::size_t>(pin)])) inputs.push_back({'L', pin});
    return inputs;
}

}  // namespace

// The code must match exactly, letter and both digits; anything else gives null.
const code_profile* profile_of(std::string_view code) {
    for (std::size_t i = 0; i < std::size(fixed_letters); ++i)
        if (code == fixed_letters[i].code) return &profiles()[i];
    return nullptr;
}

std::string fixed_letters_of(std::string_view code, int& flow) {
    for (const code_letters& letters : fixed_letters)
        if (code == letters.code) {
            flow = letters.flow;
            return letters.fixed;
        }
    // An unknown code gets the same answer as C10, which has no fixed letters and flow -1;
    // profile_of tells the two apart.
    flow = -1;
    return "";
}

// The three warnings rest on pins whose role is not sure, or on a busy line that reaches some
// handshake inputs but not all. The other rules make the cable an error.
verdict level_of(wiring_rule rule) {
    switch (rule) {
        case wiring_rule::contention:
        case wiring_rule::weak_drive:
        case wiring_rule::busy_partial: return verdict::warning;
        default: return verdict::error;
    }
}

const char* rule_name(wiring_rule rule) {
    switch (rule) {
        case wiring_rule::data: return "data";
        case wiring_rule::ground: return "ground";
        case wiring_rule::grounded_signal: return "grounded-signal";
        case wiring_rule::two_outputs: return "two-outputs";
        case wiring_rule::undriven: return "undriven";
        case wiring_rule::busy_lost: return "busy-lost";
        case wiring_rule::contention: return "contention";
        case wiring_rule::weak_drive: return "weak-drive";
        case wiring_rule::busy_partial: return "busy-partial";
    }
    return "";
}

// What the two pins mean depends on the rule, so each text must match the order in which
// check_cable reports them. An undriven input is passed as both pins and named once.
std::string describe(const rule_break& b) {
    const std::string pin = pin_text(b.pin);
    const std::string other = pin_text(b.other);
    switch (b.rule) {
        case wiring_rule::data:
            return "transmit " + pin + " must go to receive " + other + " and nothing else";
        case wiring_rule::ground: return pin + " is not joined to " + other;
        case wiring_rule::grounded_signal: return "ground " + pin + " is tied to " + other;
        case wiring_rule::two_outputs: return "outputs " + pin + " and " + other + " are joined";
        case wiring_rule::undriven: return "input " + pin + " has nothing to drive it";
        case wiring_rule::busy_lost:
            return "busy " + pin + " reaches no handshake input of the left side, such as " + other;
        case wiring_rule::contention:
            return "output " + pin + " is joined to " + other + ", which may be an output";
        case wiring_rule::weak_drive:
            return "input " + pin + " is driven only by " + other + ", which may be an output";
        case wiring_rule::busy_partial:
            return "busy " + pin + " does not reach " + other + ", which may be an input";
    }
    return "";
}

cable_check check_cable(const code_profile& left, const code_profile& right,
                        const std::vector<net>& nets) {
    cable_check result;
    auto report = [&](wiring_rule rule, pin_ref pin, pin_ref other) {
        result.breaks.push_back({rule, pin, other});
        // The level can rise but not fall, so a later warning does not hide an error. This relies
        // on verdict ranking error above warning.
        result.level = std::max(result.level, level_of(rule));
    };
    auto role = [&](const pin_ref& p) {
        return (p.side == 'L' ? left : right).roles[static_cast<std::size_t>(p.pin)];
    };
    const net_map map(nets);

    // Data: each side's transmit pin to the other's receive pin, alone.
    const auto transmit = [](const code_profile& side) { return side.sends_on_3 ? 3 : 2; };
    // The opposite of the transmit pin. Two sides that both send on 2 need L2 to R3 and R2 to L3;
    // if the right one sends on 3, the wires run L2 to R2 and R3 to L3.
    const auto receive = [](const code_profile& side) { return side.sends_on_3 ? 2 : 3; };
    for (const auto& [from, to] :
         {std::pair{pin_ref{'L', transmit(left)}, pin_ref{'R', receive(right)}},
          std::pair{pin_ref{'R', transmit(right)}, pin_ref{'L', receive(left)}}}) {
        const int n = map.of(from);
        // The test for -1 comes first because n then indexes nets. A size of 2 means that the two
        // pins are joined to nothing else.
        if (n < 0 || map.of(to) != n || nets[static_cast<std::size_t>(n)].size() != 2)
            report(wiring_rule::data, from, to);
    }

    // Grounds: signal ground across, and no ground on a signal.
    const pin_ref left_ground{'L', 7}, right_ground{'R', 7};
    // Two unconnected grounds would both be -1 and compare equal, so the first test is needed.
    if (map.of(left_ground) < 0 || map.of(left_ground) != map.of(right_ground))
        report(wiring_rule::ground, left_ground, right_ground);
    for (const net& wires : nets) {
        const auto ground = std::find_if(wires.begin(), wires.end(), [&](const pin_ref& p) {
            return role(p) == pin_role::ground;
        });
        const auto signal = std::find_if(wires.begin(), wires.end(), [&](const pin_ref& p) {
            return role(p) != pin_role::ground;
        });
        // One break per net, naming the first ground and the first other pin. A net of grounds
        // alone, such as pins 1 and 7 joined, passes.
        if (ground != wires.end() && signal != wires.end())
            report(wiring_rule::grounded_signal, *ground, *signal);
    }

    // Drivers and inputs, net by net; an input in no net is alone.
    for (const net& wires : nets) {
        std::vector<pin_ref> outputs, maybe_outputs, inputs;
        for (const pin_ref& p : wires) {
            // Ground, data and unused pins fall to the default and take no part in the driver
            // rules.
            switch (role(p)) {
                case pin_role::output: outputs.push_back(p); break;
                case pin_role::maybe_output: maybe_outputs.push_back(p); break;
                case pin_role::input:
                case pin_role::maybe_input: inputs.push_back(p); break;
                default: break;
            }
        }
        // Three or more joined outputs still make one break, for the first two.
        if (outputs.size() >= 2) report(wiring_rule::two_outputs, outputs[0], outputs[1]);
        if (!outputs.empty() && !maybe_outputs.empty())
            report(wiring_rule::contention, outputs[0], maybe_outputs[0]);
        for (const pin_ref& p : inputs) {
            // One sure output is enough to drive all the inputs of its net.
            if (!outputs.empty()) continue;
            if (maybe_outputs.empty()) {
                // A possible input may be unused on the actual device, so a missing driver is
                // reported for sure inputs only.
                if (role(p) == pin_role::input) report(wiring_rule::undriven, p, p);
            } else {
                report(wiring_rule::weak_drive, p, maybe_outputs[0]);
            }
        }
    }
    for (const char side : {'L', 'R'})
        for (int pin = 1; pin <= pin_count; ++pin) {
            const pin_ref p{side, pin};
            // Covers pins that the loop over nets cannot meet. The test for -1 keeps an input
            // already judged in its net from being reported twice.
            if (role(p) == pin_role::input && map.of(p) < 0) report(wiring_rule::undriven, p, p);
        }

    // A peripheral's busy outputs: each to every handshake input of the
    // computer. Only when none reaches any is the cable wrong for every device.
    const std::vector<pin_ref> inputs = handshake_inputs(left);
    // Computers have no busy pins, so a cable with a computer on the right is finished here.
    if (right.busy_pins.empty() || inputs.empty()) return result;
    if (paced_only_by_xon_xoff(left, right, nets)) {
        // One error stands for all the busy pins, with the first busy pin and first input as
        // samples. Returning here avoids adding a partial warning for each of them.
        report(wiring_rule::busy_lost, pin_ref{'R', right.busy_pins[0]}, inputs[0]);
        return result;
    }
    for (int pin : right.busy_pins) {
        const pin_ref busy{'R', pin};
        const auto missed = std::find_if(inputs.begin(), inputs.end(), [&](const pin_ref& p) {
            // A busy pin in no net misses every input, so the first one is named.
            return map.of(busy) < 0 || map.of(p) != map.of(busy);
        });
        if (missed != inputs.end()) report(wiring_rule::busy_partial, busy, *missed);
    }
    return result;
}

// True when the right side has busy pins but none shares a net with a handshake input of the left.
// That includes a left side without such inputs, as with C08; without busy pins the answer is
// false.
bool paced_only_by_xon_xoff(const code_profile& left, const code_profile& right,
                            const std::vector<net>& nets) {
    if (right.busy_pins.empty()) return false;
    const net_map map(nets);
    for (int pin : right.busy_pins) {
        const int busy_net = map.of(pin_ref{'R', pin});
        // Both numbers are -1 when neither pin is wired, so without the test on busy_net two loose
        // pins would pass for a connection.
        for (const pin_ref& p : handshake_inputs(left))
            if (busy_net >= 0 && map.of(p) == busy_net) return false;
    }
    return true;
}

std::vector<table_entry> table_entries() {
    std::vector<table_entry> entries;
    auto code = [](char family, std::size_t index) {
        char text[8];
        // Turns a table index back into a code by adding 1: family C with index 6 becomes "C07".
        std::snprintf(text, sizeof text, "%c%02zu", family, index + 1);
        return std::string(text);
    };
    // Every computer and peripheral pair is listed, 16 x 15 = 240 entries, with no test for 0.
    for (std::size_t row = 0; row < hookup_table_cp.size(); ++row)
        for (std::size_t column = 0; column < hookup_table_cp[row].size(); ++column)
            entries.push_back({code('C', row), code('P', column), hookup_table_cp[row][column]});
    // Pairs with diagram 0 have no cable and are left out. The order of the codes matters, so C01
    // with C02 and C02 with C01 are separate entries.
    for (std::size_t row = 0; row < hookup_table_cc.size(); ++row)
        for (std::size_t column = 0; column < hookup_table_cc[row].size(); ++column)
            if (hookup_table_cc[row][column] != 0)
                entries.push_back(
                    {code('C', row), code('C', column), hookup_table_cc[row][column]});
    return entries;
}

}  // namespace harnex
