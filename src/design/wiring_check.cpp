// What a pin configuration code tells about a device's pins, worked out by
// running the classifiers over every wiring of the pins they read, and the
// check of a cable against two such profiles.
#include "design/wiring_check.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "design/hookup_tables.h"
#include "entry/classifier.h"

namespace harnex {
namespace {

// The letters a pin may hold, as a set.
enum letter_bits : unsigned { letter_t = 1, letter_f = 2, letter_blank = 4, letter_other = 8 };
constexpr char letters[4] = {'T', 'F', ' ', 'N'};
constexpr unsigned all_letters = 15;

enum class standard_role { unused, output, input };

standard_role standard_role_of(int pin, bool sends_on_3, bool peripheral) {
    switch (pin) {
        case 4:
        case 20:
            return sends_on_3 ? standard_role::input : standard_role::output;
        case 5:
        case 6:
        case 8:
        case 22:
            return sends_on_3 ? standard_role::output : standard_role::input;
        case 11:
        case 19:
        case 25:
            return peripheral ? standard_role::output : standard_role::unused;
        default:
            return standard_role::unused;
    }
}

pin_role role_of(int pin, unsigned possible, bool sends_on_3, bool peripheral) {
    if (pin == 1 || pin == 7) return pin_role::ground;
    if (pin == 2 || pin == 3) return pin_role::data;
    if (possible == letter_f) return pin_role::output;
    if (possible == letter_t) return pin_role::input;
    if (possible == letter_blank || possible == letter_other) return pin_role::unused;
    switch (standard_role_of(pin, sends_on_3, peripheral)) {
        case standard_role::output: return pin_role::maybe_output;
        case standard_role::input: return pin_role::maybe_input;
        default: return pin_role::unused;
    }
}

// What the records that classify as one code have in common.
struct code_summary {
    bool sends_on_3 = false;
    unsigned flows = 0;                 // bit i: flow_values[i] occurs
    std::array<unsigned, 26> possible{};  // letters each pin may hold
};

// The flow values that a peripheral rule names, and one that none names.
constexpr int flow_values[] = {0, 4, 11, 19, 20, 25, 7};

device_record blank_record() {
    device_record r;
    std::memset(&r, ' ', sizeof r);
    r.config_end = 0;
    for (pin_entry& p : r.pins) p.zero = 0;
    return r;
}

// Runs a classifier over every letter on each pin it reads (and, for
// peripherals, each flow value) and records what each code allows.
template <std::size_t codes>
std::array<code_summary, codes> summarise(const char* (*classify)(const device_record&),
                                          const std::vector<int>& read_pins, bool peripheral) {
    std::array<code_summary, codes> summaries{};
    device_record r = blank_record();
    const std::size_t flow_count = peripheral ? std::size(flow_values) : 1;
    std::vector<std::size_t> letter(read_pins.size());
    for (std::size_t flow = 0; flow < flow_count; ++flow) {
        std::memset(r.flow_control, ' ', sizeof r.flow_control);
        if (peripheral) {
            char text[12];
            const int length = std::snprintf(text, sizeof text, "%d", flow_values[flow]);
            std::memcpy(r.flow_control, text, static_cast<std::size_t>(length));
        }
        std::fill(letter.begin(), letter.end(), 0);
        for (;;) {
            for (std::size_t i = 0; i < read_pins.size(); ++i)
                r.pins[read_pins[i] - 1].direction = letters[letter[i]];
            const char* code = classify(r);
            if (std::strcmp(code, "call") != 0) {
                code_summary& s = summaries[static_cast<std::size_t>(std::atoi(code + 1) - 1)];
                s.sends_on_3 = !(pin_direction(r, 2) == 'F' || pin_direction(r, 3) == 'T');
                s.flows |= 1U << flow;
                for (std::size_t i = 0; i < read_pins.size(); ++i)
                    s.possible[static_cast<std::size_t>(read_pins[i])] |= 1U << letter[i];
            }
            std::size_t i = 0;
            while (i < read_pins.size() && ++letter[i] == 4) letter[i++] = 0;
            if (i == read_pins.size()) break;
        }
    }
    for (code_summary& s : summaries)
        for (int pin = 1; pin <= pin_count; ++pin)
            if (std::find(read_pins.begin(), read_pins.end(), pin) == read_pins.end())
                s.possible[static_cast<std::size_t>(pin)] = all_letters;
    return summaries;
}

code_profile profile_from(const code_summary& s, bool peripheral) {
    code_profile profile;
    profile.sends_on_3 = s.sends_on_3;
    for (int pin = 1; pin <= pin_count; ++pin)
        profile.roles[static_cast<std::size_t>(pin)] =
            role_of(pin, s.possible[static_cast<std::size_t>(pin)], s.sends_on_3, peripheral);
    // A busy output: one flow value for every device of the code, naming a
    // pin that the code makes an output.
    for (std::size_t i = 1; i < std::size(flow_values); ++i)
        if (s.flows == 1U << i && profile.roles[static_cast<std::size_t>(flow_values[i])] ==
                                      pin_role::output)
            profile.busy_pin = flow_values[i];
    return profile;
}

struct profile_table {
    std::array<code_profile, computer_codes> computers;
    std::array<code_profile, peripheral_codes> peripherals;
};

profile_table build_profiles() {
    profile_table table;
    const auto computers = summarise<computer_codes>(classify_computer_config,
                                                     {1, 2, 3, 4, 5, 6, 7, 8, 11, 19, 20}, false);
    const auto peripherals = summarise<peripheral_codes>(
        classify_peripheral_config, {2, 3, 4, 5, 6, 8, 11, 19, 20, 25}, true);
    for (std::size_t i = 0; i < computers.size(); ++i)
        table.computers[i] = profile_from(computers[i], false);
    for (std::size_t i = 0; i < peripherals.size(); ++i)
        table.peripherals[i] = profile_from(peripherals[i], true);
    return table;
}

const profile_table& profiles() {
    static const profile_table table = build_profiles();
    return table;
}

// Which net each pin of the two sides is in; -1 for none.
struct net_map {
    std::array<int, 26> left;
    std::array<int, 26> right;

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

std::vector<pin_ref> handshake_inputs(const code_profile& computer) {
    std::vector<pin_ref> inputs;
    for (int pin : handshake_pins)
        if (is_input(computer.roles[static_cast<std::size_t>(pin)])) inputs.push_back({'L', pin});
    return inputs;
}

}  // namespace

const code_profile* profile_of(std::string_view code) {
    if (code.size() != 3 || code[1] < '0' || code[1] > '9' || code[2] < '0' || code[2] > '9')
        return nullptr;
    const int number = (code[1] - '0') * 10 + (code[2] - '0');
    if (code[0] == 'C' && number >= 1 && number <= computer_codes)
        return &profiles().computers[static_cast<std::size_t>(number - 1)];
    if (code[0] == 'P' && number >= 1 && number <= peripheral_codes)
        return &profiles().peripherals[static_cast<std::size_t>(number - 1)];
    return nullptr;
}

verdict level_of(wiring_rule rule) {
    switch (rule) {
        case wiring_rule::contention:
        case wiring_rule::weak_drive:
        case wiring_rule::busy_partial:
            return verdict::warning;
        default:
            return verdict::error;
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
            return "busy " + pin + " reaches no handshake input of the left side, such as " +
                   other;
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
        result.level = std::max(result.level, level_of(rule));
    };
    auto role = [&](const pin_ref& p) {
        return (p.side == 'L' ? left : right).roles[static_cast<std::size_t>(p.pin)];
    };
    const net_map map(nets);

    // Data: each side's transmit pin to the other's receive pin, alone.
    const auto transmit = [](const code_profile& side) { return side.sends_on_3 ? 3 : 2; };
    const auto receive = [](const code_profile& side) { return side.sends_on_3 ? 2 : 3; };
    for (const auto& [from, to] : {std::pair{pin_ref{'L', transmit(left)}, pin_ref{'R', receive(right)}},
                                   std::pair{pin_ref{'R', transmit(right)}, pin_ref{'L', receive(left)}}}) {
        const int n = map.of(from);
        if (n < 0 || map.of(to) != n || nets[static_cast<std::size_t>(n)].size() != 2)
            report(wiring_rule::data, from, to);
    }

    // Grounds: signal ground across, and no ground on a signal.
    const pin_ref left_ground{'L', 7}, right_ground{'R', 7};
    if (map.of(left_ground) < 0 || map.of(left_ground) != map.of(right_ground))
        report(wiring_rule::ground, left_ground, right_ground);
    for (const net& wires : nets) {
        const auto ground = std::find_if(wires.begin(), wires.end(),
                                         [&](const pin_ref& p) { return role(p) == pin_role::ground; });
        const auto signal = std::find_if(wires.begin(), wires.end(),
                                         [&](const pin_ref& p) { return role(p) != pin_role::ground; });
        if (ground != wires.end() && signal != wires.end())
            report(wiring_rule::grounded_signal, *ground, *signal);
    }

    // Drivers and inputs, net by net; an input in no net is alone.
    for (const net& wires : nets) {
        std::vector<pin_ref> outputs, maybe_outputs, inputs;
        for (const pin_ref& p : wires) {
            switch (role(p)) {
                case pin_role::output: outputs.push_back(p); break;
                case pin_role::maybe_output: maybe_outputs.push_back(p); break;
                case pin_role::input:
                case pin_role::maybe_input: inputs.push_back(p); break;
                default: break;
            }
        }
        if (outputs.size() >= 2) report(wiring_rule::two_outputs, outputs[0], outputs[1]);
        if (!outputs.empty() && !maybe_outputs.empty())
            report(wiring_rule::contention, outputs[0], maybe_outputs[0]);
        for (const pin_ref& p : inputs) {
            if (!outputs.empty()) continue;
            if (maybe_outputs.empty()) {
                if (role(p) == pin_role::input) report(wiring_rule::undriven, p, p);
            } else {
                report(wiring_rule::weak_drive, p, maybe_outputs[0]);
            }
        }
    }
    for (const char side : {'L', 'R'})
        for (int pin = 1; pin <= pin_count; ++pin) {
            const pin_ref p{side, pin};
            if (role(p) == pin_role::input && map.of(p) < 0) report(wiring_rule::undriven, p, p);
        }

    // A peripheral's busy output: to every handshake input of the computer.
    if (right.busy_pin != 0) {
        const pin_ref busy{'R', right.busy_pin};
        const std::vector<pin_ref> inputs = handshake_inputs(left);
        std::vector<pin_ref> missed;
        for (const pin_ref& p : inputs)
            if (map.of(busy) < 0 || map.of(p) != map.of(busy)) missed.push_back(p);
        if (!inputs.empty() && missed.size() == inputs.size())
            report(wiring_rule::busy_lost, busy, inputs[0]);
        else if (!missed.empty())
            report(wiring_rule::busy_partial, busy, missed[0]);
    }
    return result;
}

bool paced_only_by_xon_xoff(const code_profile& left, const code_profile& right,
                            const std::vector<net>& nets) {
    if (right.busy_pin == 0) return false;
    const net_map map(nets);
    const int busy_net = map.of(pin_ref{'R', right.busy_pin});
    for (const pin_ref& p : handshake_inputs(left))
        if (busy_net >= 0 && map.of(p) == busy_net) return false;
    return true;
}

std::vector<table_entry> table_entries() {
    std::vector<table_entry> entries;
    auto code = [](char family, std::size_t index) {
        char text[8];
        std::snprintf(text, sizeof text, "%c%02zu", family, index + 1);
        return std::string(text);
    };
    for (std::size_t row = 0; row < hookup_table_cp.size(); ++row)
        for (std::size_t column = 0; column < hookup_table_cp[row].size(); ++column)
            entries.push_back({code('C', row), code('P', column), hookup_table_cp[row][column]});
    for (std::size_t row = 0; row < hookup_table_cc.size(); ++row)
        for (std::size_t column = 0; column < hookup_table_cc[row].size(); ++column)
            if (hookup_table_cc[row][column] != 0)
                entries.push_back({code('C', row), code('C', column), hookup_table_cc[row][column]});
    return entries;
}

}  // namespace harnex
