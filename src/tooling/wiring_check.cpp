// What a pin configuration code tells about a device's pins, and the check
// of a cable against two such profiles.
#include "tooling/wiring_check.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "domain/hookup_tables.h"
#include "domain/record.h"
#include "domain/classifier.h"

namespace harnex {
namespace {

enum class standard_role { unused, output, input };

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

// The letters a pin takes among the devices of one code: bit 0 "T", bit 1
// "F", bit 2 blank, bit 3 any other letter.
constexpr unsigned letter_t = 1, letter_f = 2;
constexpr char letters[] = {'T', 'F', ' ', 'N'};
// The FLOW CTRL values that the peripheral rules tell apart, and one that
// none names.
constexpr int flow_values[] = {0, 4, 11, 19, 20, 25, 7};

struct code_letters {
    std::array<unsigned, pin_count + 1> letters{};  // by pin number
    unsigned flows = 0;                             // bit i: flow_values[i] seen
    bool sends_on_2 = false, sends_on_3 = false;
};

// Runs a classifier over every letter on each pin it reads and, for a
// peripheral, every flow value a rule names, and collects per code number
// what each pin takes. The codes' profiles come from this, so they follow
// the rules exactly.
void run_classifier(const char* (*classify)(const device_record&), const std::vector<int>& pins,
                    bool peripheral, std::array<code_letters, 17>& seen) {
    device_record record = blank_record();
    std::vector<unsigned> digit(pins.size());
    const int flows = peripheral ? static_cast<int>(std::size(flow_values)) : 1;
    for (int f = 0; f < flows; ++f) {
        const std::string flow = std::to_string(flow_values[f]);
        std::memset(record.flow_control, ' ', sizeof record.flow_control);
        std::memcpy(record.flow_control, flow.data(), flow.size());
        std::fill(digit.begin(), digit.end(), 0);
        for (;;) {
            for (std::size_t i = 0; i < pins.size(); ++i)
                record.pins[pins[i] - 1].direction = letters[digit[i]];
            const char* code = classify(record);
            if (code[0] != 'c') {
                code_letters& s = seen[static_cast<std::size_t>((code[1] - '0') * 10 + code[2] - '0')];
                for (std::size_t i = 0; i < pins.size(); ++i)
                    s.letters[static_cast<std::size_t>(pins[i])] |= 1U << digit[i];
                s.flows |= 1U << f;
                const bool group_a = pin_direction(record, 2) == 'F' || pin_direction(record, 3) == 'T';
                (group_a ? s.sends_on_2 : s.sends_on_3) = true;
            }
            std::size_t i = 0;
            while (i < pins.size() && ++digit[i] == std::size(letters)) digit[i++] = 0;
            if (i == pins.size()) break;
        }
    }
}

pin_role role_from_letters(unsigned taken, standard_role standard) {
    if (taken == letter_f) return pin_role::output;
    if (taken == letter_t) return pin_role::input;
    const bool may_read = (taken & letter_t) != 0, may_drive = (taken & letter_f) != 0;
    if (!may_read && !may_drive) return pin_role::unused;
    if (!may_drive) return pin_role::maybe_input;  // never F: it cannot drive
    if (!may_read) return pin_role::maybe_output;  // never T: nothing reads it
    switch (standard) {
        case standard_role::output: return pin_role::maybe_output;
        case standard_role::input: return pin_role::maybe_input;
        default: return pin_role::unused;
    }
}

code_profile profile_from(const code_letters& seen, bool peripheral) {
    code_profile profile;
    profile.sends_on_3 = seen.sends_on_3;
    for (int pin = 1; pin <= pin_count; ++pin) {
        const unsigned taken = seen.letters[static_cast<std::size_t>(pin)];
        const standard_role standard = standard_role_of(pin, seen.sends_on_3, peripheral);
        pin_role& role = profile.roles[static_cast<std::size_t>(pin)];
        if (pin == 2 || pin == 3) {
            role = pin_role::data;
        } else if (pin == 1 || pin == 7) {
            // Grounds, unless the code fixes the pin as a signal.
            role = taken == letter_t ? pin_role::input
                   : taken == letter_f ? pin_role::output
                                       : pin_role::ground;
        } else if (taken == 0) {
            role = standard == standard_role::output  ? pin_role::maybe_output
                   : standard == standard_role::input ? pin_role::maybe_input
                                                      : pin_role::unused;
        } else {
            role = role_from_letters(taken, standard);
        }
    }
    profile.has_ground = profile.roles[7] == pin_role::ground;
    if (!peripheral) return profile;
    int flow = -1;
    for (std::size_t f = 0; f < std::size(flow_values); ++f)
        if (seen.flows == 1U << f) flow = flow_values[f];
    if (flow > 0 && profile.roles[static_cast<std::size_t>(flow)] == pin_role::output) {
        profile.busy_pins.push_back(flow);
    } else if (flow <= 0) {
        // No flow pin that every device of the code names: a FLOW CTRL field
        // in words reads as 0, so any sure output may be the busy line.
        for (int pin = 1; pin <= pin_count; ++pin)
            if (profile.roles[static_cast<std::size_t>(pin)] == pin_role::output)
                profile.busy_pins.push_back(pin);
    }
    return profile;
}

struct code_table {
    std::array<code_profile, 17> computer, peripheral;  // by code number
};

const code_table& profiles() {
    static const code_table table = [] {
        std::array<code_letters, 17> computer{}, peripheral{};
        run_classifier(classify_computer_config, {1, 2, 3, 4, 5, 6, 7, 8, 11, 19, 20}, false,
                       computer);
        run_classifier(classify_peripheral_config, {2, 3, 4, 5, 6, 8, 11, 19, 20, 25}, true,
                       peripheral);
        code_table built;
        for (std::size_t n = 1; n < 17; ++n) {
            built.computer[n] = profile_from(computer[n], false);
            built.peripheral[n] = profile_from(peripheral[n], true);
        }
        return built;
    }();
    return table;
}

// Pins over which a computer can be paced.
constexpr int handshake_pins[] = {4, 5, 6, 8, 11, 19, 20};

bool is_input(pin_role role) { return role == pin_role::input || role == pin_role::maybe_input; }

// A DCE's DTR is no pacing input: off, it hangs up.
std::vector<pin_ref> handshake_inputs(const code_profile& computer) {
    std::vector<pin_ref> inputs;
    for (int pin : handshake_pins)
        if (is_input(computer.roles[static_cast<std::size_t>(pin)]) &&
            !(computer.sends_on_3 && pin == 20))
            inputs.push_back({'L', pin});
    return inputs;
}

// Inputs that need no driver: the secondary channel's request on 19 and RI.
bool may_stay_open(int pin) { return pin == 19 || pin == 22; }

// The standard control pins from a DTE's outputs to a DCE's inputs and back.
constexpr int dte_to_dce[] = {4, 20};
constexpr int dce_to_dte[] = {5, 6, 8};

}  // namespace

const code_profile* profile_of(std::string_view code) {
    if (code.size() != 3 || (code[0] != 'C' && code[0] != 'P') || code[1] < '0' || code[1] > '9' ||
        code[2] < '0' || code[2] > '9')
        return nullptr;
    const int number = (code[1] - '0') * 10 + (code[2] - '0');
    const int last = code[0] == 'C' ? 16 : 15;
    if (number < 1 || number > last) return nullptr;
    const code_table& table = profiles();
    return &(code[0] == 'C' ? table.computer : table.peripheral)[static_cast<std::size_t>(number)];
}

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
        case wiring_rule::same_signal: return "same-signal";
        case wiring_rule::hang_up: return "hang-up";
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
            return "busy " + pin + " reaches no handshake input of the left side, such as " + other;
        case wiring_rule::same_signal:
            return "output " + pin + " does not drive " + other + ", the same signal";
        case wiring_rule::hang_up: return "busy " + pin + " is joined to the DTR input " + other;
        case wiring_rule::contention:
            return "output " + pin + " is joined to " + other + ", which may be an output";
        case wiring_rule::weak_drive:
            return "input " + pin + " is driven only by " + other + ", which may be an output";
        case wiring_rule::busy_partial:
            return "busy " + pin + " does not reach " + other + ", which may be an input";
    }
    return "";
}

namespace {

// Between a DTE and a DCE, each sure control output to the other side's sure
// input of its name (unless a busy line stands in between); no busy line on
// a DCE's DTR. (No code fixes a DCE's CTS or DCD as an output, so the
// latch of an RTS or DTR on its own answer is for the pin-by-pin check.)
void check_control_lines(const code_profile& left, const code_profile& right,
                         const std::vector<net>& nets, cable_check& result) {
    auto report = [&](wiring_rule rule, pin_ref pin, pin_ref other) {
        result.breaks.push_back({rule, pin, other});
        result.level = std::max(result.level, level_of(rule));
    };
    auto profile = [&](char side) -> const code_profile& { return side == 'L' ? left : right; };
    auto role = [&](const pin_ref& p) {
        return profile(p.side).roles[static_cast<std::size_t>(p.pin)];
    };
    const net_index map(nets);
    auto on_busy_line = [&](const pin_ref& p) {
        const std::vector<int>& busy = profile(p.side == 'L' ? 'R' : 'L').busy_pins;
        return std::any_of(busy.begin(), busy.end(), [&](int b) {
            return map.joined(p, {p.side == 'L' ? 'R' : 'L', b});
        });
    };
    for (const char dce : {'L', 'R'}) {
        const char dte = dce == 'L' ? 'R' : 'L';
        if (!profile(dce).sends_on_3 || profile(dte).sends_on_3) continue;
        auto same = [&](char from, char to, int pin) {
            const pin_ref output{from, pin}, input{to, pin};
            const std::vector<int>& busy = profile(from).busy_pins;
            if (role(output) != pin_role::output || role(input) != pin_role::input) return;
            if (std::find(busy.begin(), busy.end(), pin) != busy.end() || on_busy_line(input))
                return;
            if (!map.joined(output, input)) report(wiring_rule::same_signal, output, input);
        };
        for (int pin : dte_to_dce) same(dte, dce, pin);
        for (int pin : dce_to_dte) same(dce, dte, pin);
    }
    for (const char dce : {'L', 'R'}) {
        if (!profile(dce).sends_on_3) continue;
        const char other = dce == 'L' ? 'R' : 'L';
        const pin_ref dtr{dce, 20};
        if (role(dtr) == pin_role::input)
            for (int busy : profile(other).busy_pins)
                if (map.joined({other, busy}, dtr))
                    report(wiring_rule::hang_up, {other, busy}, dtr);
    }
}

}  // namespace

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
    const net_index map(nets);

    // Data: each side's transmit pin to the other's receive pin, alone.
    const auto transmit = [](const code_profile& side) { return side.sends_on_3 ? 3 : 2; };
    const auto receive = [](const code_profile& side) { return side.sends_on_3 ? 2 : 3; };
    for (const auto& [from, to] :
         {std::pair{pin_ref{'L', transmit(left)}, pin_ref{'R', receive(right)}},
          std::pair{pin_ref{'R', transmit(right)}, pin_ref{'L', receive(left)}}}) {
        const int n = map.of(from);
        if (n < 0 || map.of(to) != n || nets[static_cast<std::size_t>(n)].size() != 2)
            report(wiring_rule::data, from, to);
    }

    // Grounds: signal ground across, and no ground on a signal.
    // A side whose code keeps pin 7 for a signal has its ground elsewhere:
    // only its record tells where, so no cable for the code can join it.
    const pin_ref left_ground{'L', 7}, right_ground{'R', 7};
    if (left.has_ground && right.has_ground &&
        (map.of(left_ground) < 0 || map.of(left_ground) != map.of(right_ground)))
        report(wiring_rule::ground, left_ground, right_ground);
    for (const net& wires : nets) {
        const auto ground = std::find_if(wires.begin(), wires.end(), [&](const pin_ref& p) {
            return role(p) == pin_role::ground;
        });
        const auto signal = std::find_if(wires.begin(), wires.end(), [&](const pin_ref& p) {
            return role(p) != pin_role::ground;
        });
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
                if (role(p) == pin_role::input && !may_stay_open(p.pin))
                    report(wiring_rule::undriven, p, p);
            } else {
                report(wiring_rule::weak_drive, p, maybe_outputs[0]);
            }
        }
    }
    for (const char side : {'L', 'R'})
        for (int pin = 1; pin <= pin_count; ++pin) {
            const pin_ref p{side, pin};
            if (role(p) == pin_role::input && map.of(p) < 0 && !may_stay_open(pin))
                report(wiring_rule::undriven, p, p);
        }
    check_control_lines(left, right, nets, result);

    // A peripheral's busy outputs: each to every handshake input of the
    // computer. Only when none reaches any is the cable wrong for every device.
    const std::vector<pin_ref> inputs = handshake_inputs(left);
    if (right.busy_pins.empty() || inputs.empty()) return result;
    if (paced_only_by_xon_xoff(left, right, nets)) {
        report(wiring_rule::busy_lost, pin_ref{'R', right.busy_pins[0]}, inputs[0]);
        return result;
    }
    for (int pin : right.busy_pins) {
        const pin_ref busy{'R', pin};
        const auto missed = std::find_if(inputs.begin(), inputs.end(), [&](const pin_ref& p) {
            return map.of(busy) < 0 || map.of(p) != map.of(busy);
        });
        if (missed != inputs.end()) report(wiring_rule::busy_partial, busy, *missed);
    }
    return result;
}

bool paced_only_by_xon_xoff(const code_profile& left, const code_profile& right,
                            const std::vector<net>& nets) {
    if (right.busy_pins.empty()) return false;
    const net_index map(nets);
    for (int pin : right.busy_pins) {
        const int busy_net = map.of(pin_ref{'R', pin});
        for (const pin_ref& p : handshake_inputs(left))
            if (busy_net >= 0 && map.of(p) == busy_net) return false;
    }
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
                entries.push_back(
                    {code('C', row), code('C', column), hookup_table_cc[row][column]});
    return entries;
}

}  // namespace harnex
