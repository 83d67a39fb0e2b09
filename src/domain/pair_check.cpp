// Checking a cable pin by pin against two devices.
#include "domain/pair_check.h"

#include <algorithm>
#include <optional>

namespace harnex {
namespace {

struct pair_view {
    const device_pins& left;
    const device_pins& right;
    pin_numbering numbering{};  // the numbers the faults name pins by

    const device_pins& of(char side) const { return side == 'L' ? left : right; }
    const device_pins& of(const pin_ref& p) const { return of(p.side); }
    std::string phrase(const pin_ref& p) const {
        return pin_phrase(of(p.side), p.pin, numbering.shown(p), side_name(p.side));
    }
    bool is_output(const pin_ref& p) const { return of(p).is_output(p.pin); }
};

// True when data can pass from one side to the other: it has a data output
// and the other a data input.
bool data_can_pass(const device_pins& from, const device_pins& to) {
    const bool sends = from.is_data_output(2) || from.is_data_output(3);
    const bool receives = to.is_data_input(2) || to.is_data_input(3);
    return sends && receives;
}

const net* net_of(const std::vector<net>& nets, const net_index& index, const pin_ref& pin) {
    const int n = index.of(pin);
    return n < 0 ? nullptr : &nets[static_cast<std::size_t>(n)];
}

// The output that drives a pin's net: the first, or none.
std::optional<pin_ref> driver_of(const pair_view& pair, const std::vector<net>& nets,
                                 const net_index& index, const pin_ref& pin) {
    const net* wires = net_of(nets, index, pin);
    if (wires == nullptr) return std::nullopt;
    for (const pin_ref& p : *wires)
        if (pair.is_output(p)) return p;
    return std::nullopt;
}

// A pin in two nets joins them: the cable is not what it says.
void check_pins_in_one_net(const pair_view& pair, const std::vector<net>& nets,
                           std::vector<std::string>& faults) {
    std::vector<pin_ref> seen;
    for (const net& wires : nets)
        for (const pin_ref& p : wires) {
            if (std::find(seen.begin(), seen.end(), p) != seen.end())
                faults.push_back("Pin " + pair.phrase(p).substr(4) + " is in two nets.");
            seen.push_back(p);
        }
}

void check_ground(const pair_view& pair, const std::vector<net>& nets, const net_index& index,
                  std::vector<std::string>& faults) {
    for (const char side : {'L', 'R'})
        if (pair.of(side).signal_ground == 0)
            faults.push_back(std::string("The ") + side_name(side) +
                             " device has no signal ground.");
    if (pair.left.signal_ground != 0 && pair.right.signal_ground != 0) {
        const pin_ref left{'L', pair.left.signal_ground}, right{'R', pair.right.signal_ground};
        if (!index.joined(left, right))
            faults.push_back("The signal grounds, " + pair.phrase(left) + " and " +
                             pair.phrase(right) + ", are not joined.");
    }
    for (const net& wires : nets) {
        const auto ground = std::find_if(wires.begin(), wires.end(), [&](const pin_ref& p) {
            return pair.of(p).is_ground(p.pin);
        });
        const auto signal = std::find_if(wires.begin(), wires.end(), [&](const pin_ref& p) {
            return pair.of(p).carries_signal(p.pin);
        });
        if (ground != wires.end() && signal != wires.end())
            faults.push_back("Ground " + pair.phrase(*ground) + " is joined to " +
                             pair.phrase(*signal) + ".");
    }
}

// Each direction in which data can pass needs a net of one data output and
// one data input of the other side, with no other signal in it.
void check_data(const pair_view& pair, const std::vector<net>& nets,
                std::vector<std::string>& faults) {
    for (const char from : {'L', 'R'}) {
        const char to = other_side(from);
        const device_pins& sender = pair.of(from);
        const device_pins& receiver = pair.of(to);
        if (!data_can_pass(sender, receiver)) continue;
        const bool passes = std::any_of(nets.begin(), nets.end(), [&](const net& wires) {
            int outputs = 0, inputs = 0, others = 0;
            for (const pin_ref& p : wires) {
                if (p.side == from && sender.is_data_output(p.pin))
                    ++outputs;
                else if (p.side == to && receiver.is_data_input(p.pin))
                    ++inputs;
                else if (pair.of(p).carries_signal(p.pin))
                    ++others;
            }
            return outputs == 1 && inputs == 1 && others == 0;
        });
        if (passes) continue;
        const int output = sender.is_data_output(2) ? 2 : 3;
        const int input = receiver.is_data_input(3) ? 3 : 2;
        faults.push_back("Data from " + pair.phrase({from, output}) + " does not reach " +
                         pair.phrase({to, input}) + " alone.");
    }
}

void check_drivers(const pair_view& pair, const std::vector<net>& nets,
                   std::vector<std::string>& faults) {
    for (const net& wires : nets) {
        std::vector<pin_ref> outputs;
        for (const pin_ref& p : wires)
            if (pair.is_output(p)) outputs.push_back(p);
        if (outputs.size() >= 2)
            faults.push_back("Two outputs, " + pair.phrase(outputs[0]) + " and " +
                             pair.phrase(outputs[1]) + ", are joined.");
    }
}

// An input left open reads "off" and blocks the device.
void check_inputs(const pair_view& pair, const std::vector<net>& nets, const net_index& index,
                  std::vector<std::string>& faults) {
    for (const char side : {'L', 'R'})
        for (int pin = 1; pin <= pin_count; ++pin)
            if (pair.of(side).is_handshake_input(pin) &&
                !driver_of(pair, nets, index, {side, pin}))
                faults.push_back("Nothing drives " + pair.phrase({side, pin}) + ".");
}

// A printer's or terminal's busy line must reach the computer, when the
// computer reads an input it can be paced over.
void check_busy(const pair_view& pair, const net_index& index, std::vector<std::string>& faults) {
    for (const char side : {'L', 'R'}) {
        const device_pins& peripheral = pair.of(side);
        const char computer_side = other_side(side);
        const device_pins& computer = pair.of(computer_side);
        if (!busy_must_reach(peripheral, computer)) continue;
        const pin_ref busy{side, peripheral.busy_pin};
        bool reaches = false;
        for (int pin = 1; pin <= pin_count; ++pin)
            if (computer.is_pacing_input(pin) && index.joined(busy, {computer_side, pin}))
                reaches = true;
        if (!reaches)
            faults.push_back("Busy " + pair.phrase(busy) + " reaches no input of the " +
                             side_name(computer_side) + " device that it can pace.");
    }
}

// Whether the pin is in the net of the other side's busy line.
bool on_busy_line_of_other(const pair_view& pair, const net_index& index, const pin_ref& pin) {
    const char other = other_side(pin.side);
    const int busy = pair.of(other).busy_pin;
    return busy != 0 && index.joined(pin, {other, busy});
}

// A control line that one side reads and the other drives goes to it: DTR
// to DTR, RTS to RTS, CTS to CTS, DSR to DSR and DCD to DCD between a DTE
// and a DCE.
void check_same_signal(const pair_view& pair, const net_index& index,
                       std::vector<std::string>& faults) {
    for (const char side : {'L', 'R'}) {
        const device_pins& reader = pair.of(side);
        const char other = other_side(side);
        const device_pins& driver = pair.of(other);
        for (int pin = 1; pin <= pin_count; ++pin) {
            if (!reader.is_input(pin) || !is_handshake_signal(reader.kind(pin))) continue;
            const pin_ref input{side, pin};
            if (on_busy_line_of_other(pair, index, input)) continue;
            std::vector<pin_ref> same;
            for (int out = 1; out <= pin_count; ++out)
                if (driver.is_handshake_output(out) && driver.kind(out) == reader.kind(pin) &&
                    out != driver.busy_pin)
                    same.push_back({other, out});
            if (same.empty()) continue;
            if (std::none_of(same.begin(), same.end(),
                             [&](const pin_ref& p) { return index.joined(p, input); }))
                faults.push_back("Pin " + pair.phrase(same.front()).substr(4) +
                                 " does not drive " + pair.phrase(input) +
                                 ", the same signal.");
        }
    }
}

// DTR off hangs a DCE up: a busy line there ends the call whenever the
// printer is busy.
void check_hang_up(const pair_view& pair, const net_index& index,
                   std::vector<std::string>& faults) {
    for (const char side : {'L', 'R'}) {
        const int busy = pair.of(side).busy_pin;
        if (busy == 0) continue;
        const char other = other_side(side);
        const device_pins& dce = pair.of(other);
        if (!dce.is_dce_like()) continue;
        for (int pin = 1; pin <= pin_count; ++pin)
            if (dce.is_input(pin) && dce.is_named(pin, "DTR") &&
                index.joined({side, busy}, {other, pin}))
                faults.push_back("Busy " + pair.phrase({side, busy}) + " is joined to " +
                                 pair.phrase({other, pin}) +
                                 ", which hangs up whenever the busy line is off.");
    }
}

// Where a DCE's RTS or DTR is driven by an answer (a DCE's CTS or DCD),
// the inputs that answer waits for.
std::vector<pin_ref> inputs_waited_for(const pair_view& pair, const std::vector<net>& nets,
                                       const net_index& index, const pin_ref& input) {
    const std::optional<pin_ref> driver = driver_of(pair, nets, index, input);
    std::vector<pin_ref> waited;
    if (!driver || !pair.of(*driver).is_answer(driver->pin)) return waited;
    for (int pin = 1; pin <= pin_count; ++pin)
        if (pair.of(*driver).is_answered_input(pin)) waited.push_back({driver->side, pin});
    return waited;
}

void check_latch(const pair_view& pair, const std::vector<net>& nets, const net_index& index,
                 std::vector<std::string>& faults) {
    for (const char side : {'L', 'R'})
        for (int pin = 1; pin <= pin_count; ++pin)
            if (pair.of(side).is_answered_input(pin) &&
                waits_on_itself(pair.left, pair.right, nets, {side, pin}))
                faults.push_back(
                    "Pin " + pair.phrase({side, pin}).substr(4) + " waits on itself through " +
                    pair.phrase(*driver_of(pair, nets, index, {side, pin})) + ".");
}

// A clock input follows a clock of the other side, never a control line
// or a loop.
void check_clocks(const pair_view& pair, const std::vector<net>& nets, const net_index& index,
                  std::vector<std::string>& faults) {
    for (const char side : {'L', 'R'})
        for (int pin = 1; pin <= pin_count; ++pin) {
            const pin_ref input{side, pin};
            if (!pair.of(side).is_input(pin) || !pair.of(side).is_clock(pin)) continue;
            const net* wires = net_of(nets, index, input);
            if (wires == nullptr) continue;
            for (const pin_ref& p : *wires) {
                const bool clock = pair.of(p).is_clock(p.pin);
                const bool loop = p.side == side && pair.is_output(p);
                if (p == input || (clock && !loop)) continue;
                faults.push_back("Clock " + pair.phrase(input) + " is joined to " +
                                 pair.phrase(p) + ", which is no clock of the other device.");
                break;
            }
        }
}

// Every wire goes to a pin in use, and every net carries something.
void check_used(const pair_view& pair, const std::vector<net>& nets,
                std::vector<std::string>& faults) {
    for (const net& wires : nets) {
        for (const pin_ref& p : wires)
            if (!pair.of(p).carries_signal(p.pin) && !pair.of(p).is_ground(p.pin))
                faults.push_back("Pin " + pair.phrase(p).substr(4) + " carries nothing.");
        const bool held = std::any_of(wires.begin(), wires.end(), [&](const pin_ref& p) {
            return pair.is_output(p) || pair.of(p).is_ground(p.pin);
        });
        if (!held && !wires.empty())
            faults.push_back("The net of " + pair.phrase(wires.front()) +
                             " has no output and no ground.");
    }
}

}  // namespace

bool waits_on_itself(const device_pins& left, const device_pins& right,
                     const std::vector<net>& nets, const pin_ref& input) {
    const pair_view pair{left, right};
    const net_index index(nets);
    std::vector<pin_ref> seen, next = inputs_waited_for(pair, nets, index, input);
    while (!next.empty()) {
        const pin_ref pin = next.back();
        next.pop_back();
        if (pin == input) return true;
        if (std::find(seen.begin(), seen.end(), pin) != seen.end()) continue;
        seen.push_back(pin);
        for (const pin_ref& waited : inputs_waited_for(pair, nets, index, pin))
            next.push_back(waited);
    }
    return false;
}

std::vector<std::string> cable_faults(const device_pins& left, const device_pins& right,
                                      const std::vector<net>& nets,
                                      const pin_numbering& numbering) {
    const pair_view pair{left, right, numbering};
    const net_index index(nets);
    std::vector<std::string> faults;
    check_pins_in_one_net(pair, nets, faults);
    check_ground(pair, nets, index, faults);
    check_data(pair, nets, faults);
    check_drivers(pair, nets, faults);
    check_inputs(pair, nets, index, faults);
    check_busy(pair, index, faults);
    check_same_signal(pair, index, faults);
    check_hang_up(pair, index, faults);
    check_latch(pair, nets, index, faults);
    check_clocks(pair, nets, index, faults);
    check_used(pair, nets, faults);
    return faults;
}

std::vector<std::string> cabling_obstacles(const device_pins& left, const device_pins& right) {
    const pair_view pair{left, right};
    std::vector<std::string> reasons;
    if (left.peripheral && right.peripheral)
        reasons.emplace_back("Both devices are printers or terminals.");
    for (const char side : {'L', 'R'})
        if (pair.of(side).signal_ground == 0)
            reasons.push_back(std::string("The ") + side_name(side) +
                              " device has no signal ground.");
    if (!data_can_pass(left, right) && !data_can_pass(right, left))
        reasons.emplace_back("No data can pass: neither device sends what the other receives.");
    // Each input that must be driven needs an output that may drive it: not
    // a busy line on a DCE's DTR, not a DCE's own answer to its RTS or DTR.
    for (const char side : {'L', 'R'}) {
        const device_pins& reader = pair.of(side);
        const char other = other_side(side);
        for (int pin = 1; pin <= pin_count; ++pin) {
            if (!reader.is_handshake_input(pin)) continue;
            bool drivable = false;
            pin_ref busy{}, answer{};
            for (const char from : {other, side})
                for (int out = 1; out <= pin_count; ++out) {
                    if (!pair.of(from).is_handshake_output(out)) continue;
                    if (from == other && out == pair.of(from).busy_pin &&
                        reader.is_dce_like() && reader.is_named(pin, "DTR"))
                        busy = {from, out};
                    else if (from == side && reader.is_answered_input(pin) &&
                             reader.is_answer(out))
                        answer = {from, out};
                    else
                        drivable = true;
                }
            const pin_ref input{side, pin};
            if (drivable) continue;
            if (busy.pin != 0)
                reasons.push_back("Only the busy line, " + pair.phrase(busy) +
                                  ", could drive " + pair.phrase(input) +
                                  ", which would hang up whenever the " + side_name(other) +
                                  " device is busy.");
            else if (answer.pin != 0)
                reasons.push_back("Only " + pair.phrase(answer) + " could drive " +
                                  pair.phrase(input) + ", and it answers that input itself.");
            else
                reasons.push_back("Nothing in either device can drive " + pair.phrase(input) +
                                  ".");
        }
    }
    return reasons;
}

}  // namespace harnex
