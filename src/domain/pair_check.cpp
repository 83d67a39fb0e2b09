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
    // "20 (DTR)", in the number shown.
    std::string pin_text(const pin_ref& p) const { return pin_label(of(p), p.pin, numbering.shown(p)); }
    // "20 (DTR) of the right device".
    std::string label(const pin_ref& p) const { return pin_text(p) + " of the " + side_name(p.side) + " device"; }
};

bool contains(const std::vector<pin_ref>& pins, const pin_ref& pin) {
    return std::find(pins.begin(), pins.end(), pin) != pins.end();
}

// True when data can pass from one side to the other: it has a data output
// and the other a data input.
bool data_can_pass(const device_pins& from, const device_pins& to) {
    // Pins 2 and 3 are both tried on each device, since either may be the sending pin.
    const bool sends = from.is_data_output(2) || from.is_data_output(3);
    const bool receives = to.is_data_input(2) || to.is_data_input(3);
    return sends && receives;
}

// The index must have been built from these same nets, because its number is used as a position in
// them. The pointer is null for a pin in no net, and points into the vector, so it lasts only
// while that is unchanged.
const net* net_of(const std::vector<net>& nets, const net_index& index, const pin_ref& pin) {
    const int n = index.of(pin);
    return n < 0 ? nullptr : &nets[static_cast<std::size_t>(n)];
}

// The output that drives a pin's net: the first, or none.
std::optional<pin_ref> driver_of(const pair_view& pair, const std::vector<net>& nets,
                                 const net_index& index, const pin_ref& pin) {
    // Outputs of both sides count, so a jumper from the pin's own device is a driver too. With
    // several outputs the first in net order is taken; check_drivers reports the clash.
    const net* wires = net_of(nets, index, pin);
    if (wires == nullptr) return std::nullopt;
    for (const pin_ref& p : *wires)
        if (pair.is_output(p)) return p;
    return std::nullopt;
}

// A pin in two nets joins them: the cable is not what it says.
void check_pins_in_one_net(const pair_view& pair, const std::vector<net>& nets,
                           std::vector<std::string>& faults) {
    // The list runs across all nets, and each repeat adds a fault: a pin listed three times gives
    // two.
    std::vector<pin_ref> seen;
    for (const net& wires : nets)
        for (const pin_ref& p : wires) {
            if (std::find(seen.begin(), seen.end(), p) != seen.end())
                faults.push_back("Pin " + pair.phrase(p).substr(4) + " is in two nets.");
            seen.push_back(p);
        }
}

// Checks in turn that each device has a signal ground, that the two are joined, and that no net
// mixes a ground with a signal.
void check_ground(const pair_view& pair, const std::vector<net>& nets, const net_index& index,
                  std::vector<std::string>& faults) {
    for (const char side : {'L', 'R'})
        if (pair.of(side).signal_ground == 0)
            faults.push_back(std::string("The ") + side_name(side) +
                             " device has no signal ground.");
    // Without this test a missing ground would be looked up as pin 0 and reported a second time as
    // not joined.
    if (pair.left.signal_ground != 0 && pair.right.signal_ground != 0) {
        const pin_ref left{'L', pair.left.signal_ground}, right{'R', pair.right.signal_ground};
        if (!index.joined(left, right))
            faults.push_back("The signal grounds, " + pair.phrase(left) + " and " +
                             pair.phrase(right) + ", are not joined.");
    }
    // Frame grounds count here as well as signal grounds. A net gives at most one fault, naming
    // its first ground and its first signal pin.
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
        // A direction that cannot carry data is passed over, so a receive-only printer is not
        // faulted for sending nothing back.
        if (!data_can_pass(sender, receiver)) continue;
        // One net that meets the rule is enough. With left pin 2 sending and right pin 3
        // receiving, {L2, R3} counts 1, 1, 0 and passes; adding the left data input L3 makes it 1,
        // 1, 1 and it fails.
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
        // data_can_pass held above, so when the preferred pin is not the right one the other must
        // be. The choice affects the message alone.
        const int output = sender.is_data_output(2) ? 2 : 3;
        const int input = receiver.is_data_input(3) ? 3 : 2;
        faults.push_back("Data from " + pair.phrase({from, output}) + " does not reach " +
                         pair.phrase({to, input}) + " alone.");
    }
}

// Outputs of the same device count too. A net with three or more outputs still gives one fault,
// naming the first two.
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

// Whether the output can hold the input on: RI and clocks never do, and
// for a device with a busy line neither does the secondary channel or a
// signal the program does not know.
bool holds_on(const pair_view& pair, const pin_ref& output, const pin_ref& input) {
    const device_pins& driver = pair.of(output);
    if (!driver.is_handshake_output(output.pin)) return false;
    if (!pair.of(input).has_busy_line()) return true;
    return driver.known[output.pin] && !is_secondary_signal(driver.kind(output.pin));
}

// An input left open reads "off" and blocks the device.
void check_inputs(const pair_view& pair, const std::vector<net>& nets, const net_index& index,
                  std::vector<std::string>& faults) {
    for (const char side : {'L', 'R'})
        for (int pin = 1; pin <= pin_count; ++pin) {
            const pin_ref input{side, pin};
            if (!pair.of(side).is_handshake_input(pin)) continue;
            const net* wires = net_of(nets, index, input);
            const bool held = wires != nullptr &&
                              std::any_of(wires->begin(), wires->end(), [&](const pin_ref& p) {
                                  return holds_on(pair, p, input);
                              });
            if (!held) faults.push_back("Nothing drives " + pair.phrase(input) + ".");
        }
}

// A printer's or terminal's busy line must reach the computer, when the
// computer reads an input it can be paced over.
void check_busy(const pair_view& pair, const net_index& index, std::vector<std::string>& faults) {
    // Both sides are tried as the peripheral. busy_must_reach refuses a side with no busy pin, so
    // pin 0 is never looked up below.
    for (const char side : {'L', 'R'}) {
        const device_pins& peripheral = pair.of(side);
        const char computer_side = other_side(side);
        const device_pins& computer = pair.of(computer_side);
        if (!busy_must_reach(peripheral, computer)) continue;
        const pin_ref busy{side, peripheral.busy_pin};
        bool reaches = false;
        // One pacing input on the busy line's net is enough. A DCE's DTR is not a pacing input, so
        // a busy line that goes only there is reported here and again by check_hang_up.
        for (int pin = 1; pin <= pin_count; ++pin)
            if (computer.is_pacing_input(pin) && index.joined(busy, {computer_side, pin}))
                reaches = true;
        if (!reaches)
            faults.push_back("Busy " + pair.phrase(busy) + " reaches no input of the " +
                             side_name(computer_side) + " device that it can pace.");
    }
}

// The answer a DCE gives to one of its inputs: CTS to RTS, DCD to DTR.
std::string_view answer_to(std::string_view input) {
    if (input == "RTS") return "CTS";
    if (input == "DTR") return "DCD";
    return {};
}

// The pins that go off with a busy line: those wired to it and, where one
// of them is an RTS or DTR of a DCE-like side, those wired to its answer,
// and so on.
std::vector<pin_ref> busy_reach(const pair_view& pair, const std::vector<net>& nets,
                                const net_index& index, const pin_ref& busy) {
    std::vector<pin_ref> reached, followed, outputs{busy};
    while (!outputs.empty()) {
        const pin_ref output = outputs.back();
        outputs.pop_back();
        if (contains(followed, output)) continue;
        followed.push_back(output);
        if (!contains(reached, output)) reached.push_back(output);
        const net* wires = net_of(nets, index, output);
        if (wires == nullptr) continue;
        for (const pin_ref& p : *wires) {
            if (contains(reached, p)) continue;
            reached.push_back(p);
            const device_pins& device = pair.of(p);
            if (!device.is_answered_input(p.pin)) continue;
            for (int pin = 1; pin <= pin_count; ++pin)
                if (device.is_answer(pin) && device.is_named(pin, answer_to(device.kind(p.pin))))
                    outputs.push_back({p.side, pin});
        }
    }
    return reached;
}

// Every pin that goes off with one of the side's busy lines.
std::vector<pin_ref> reached_by_busy_lines(const pair_view& pair, const std::vector<net>& nets,
                                           const net_index& index, char side) {
    std::vector<pin_ref> reached;
    for (int pin = 1; pin <= pin_count; ++pin)
        if (pair.of(side).is_busy_line(pin))
            for (const pin_ref& p : busy_reach(pair, nets, index, {side, pin}))
                if (!contains(reached, p)) reached.push_back(p);
    return reached;
}

std::vector<std::pair<pin_ref, pin_ref>> busy_loops(const pair_view& pair,
                                                    const std::vector<net>& nets,
                                                    const net_index& index) {
    std::vector<std::pair<pin_ref, pin_ref>> loops;
    for (const char side : {'L', 'R'})
        for (int busy = 1; busy <= pin_count; ++busy) {
            if (!pair.of(side).is_busy_line(busy)) continue;
            const std::vector<pin_ref> reached = busy_reach(pair, nets, index, {side, busy});
            for (int pin = 1; pin <= pin_count; ++pin)
                if (pair.of(side).is_input(pin) && contains(reached, {side, pin}))
                    loops.push_back({{side, busy}, {side, pin}});
        }
    return loops;
}

// A device that waits on its own busy line never comes back from busy.
void check_own_busy(const pair_view& pair, const std::vector<net>& nets, const net_index& index,
                    std::vector<std::string>& faults) {
    for (const auto& [busy, input] : busy_loops(pair, nets, index))
        faults.push_back("The busy line " + pair.label(busy) + " reaches its own " + pair.pin_text(input) + ".");
}

// Whether the pin is in the net of the other side's busy line.
bool on_busy_line_of_other(const pair_view& pair, const net_index& index, const pin_ref& pin) {
    const char other = other_side(pin.side);
    const int busy = pair.of(other).busy_pin;
    // Zero means the other device has no busy line, and must not be looked up as a pin.
    return busy != 0 && index.joined(pin, {other, busy});
}

// A control line that one side reads and the other drives goes to it: DTR
// to DTR, RTS to RTS, CTS to CTS, DSR to DSR and DCD to DCD between a DTE
// and a DCE.
// An output that goes off with the reader's own busy line (a DCE's CTS
// answering an RTS on it) need not feed it.
void check_same_signal(const pair_view& pair, const std::vector<net>& nets,
                       const net_index& index, std::vector<std::string>& faults) {
    for (const char side : {'L', 'R'}) {
        const device_pins& reader = pair.of(side);
        const char other = other_side(side);
        const device_pins& driver = pair.of(other);
        const std::vector<pin_ref> off_when_busy = reached_by_busy_lines(pair, nets, index, side);
        for (int pin = 1; pin <= pin_count; ++pin) {
            if (!reader.is_input(pin) || !is_handshake_signal(reader.kind(pin))) continue;
            const pin_ref input{side, pin};
            if (on_busy_line_of_other(pair, index, input)) continue;
            std::vector<pin_ref> same;
            for (int out = 1; out <= pin_count; ++out)
                if (driver.is_handshake_output(out) && driver.kind(out) == reader.kind(pin) &&
                    out != driver.busy_pin && !contains(off_when_busy, {other, out}))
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
    // This looks at the joint itself, so it reports a busy line on DTR even when the same line
    // also reaches an input it may pace.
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
    // One step of the search in waits_on_itself. If right RTS is driven by a left DCE's CTS, the
    // result is the left RTS and DTR inputs, as far as the left device has them. An input with no
    // driver, or driven by something other than an answer, waits for nothing.
    const std::optional<pin_ref> driver = driver_of(pair, nets, index, input);
    std::vector<pin_ref> waited;
    if (!driver || !pair.of(*driver).is_answer(driver->pin)) return waited;
    for (int pin = 1; pin <= pin_count; ++pin)
        if (pair.of(*driver).is_answered_input(pin)) waited.push_back({driver->side, pin});
    return waited;
}

// The driver can be dereferenced in the message because waits_on_itself returns true only after
// finding a driver for this same input in these same nets.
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
            // A clock input that is not wired is no fault, as clocks may stay open.
            if (wires == nullptr) continue;
            for (const pin_ref& p : *wires) {
                // is_clock holds for inputs and outputs alike, so another clock input may share
                // the net. A clock output of the same device is a loop and is refused.
                const bool clock = pair.of(p).is_clock(p.pin);
                const bool loop = p.side == side && pair.is_output(p);
                if (p == input || (clock && !loop)) continue;
                faults.push_back("Clock " + pair.phrase(input) + " is joined to " +
                                 pair.phrase(p) + ", which is no clock of the other device.");
                // One fault for each clock input is enough, however many wrong pins its net holds.
                break;
            }
        }
}

// Each clock input takes the other side's clock for the same data.
void check_clock_sources(const pair_view& pair, const net_index& index,
                         std::vector<std::string>& faults) {
    for (const char side : {'L', 'R'})
        for (int pin = 1; pin <= pin_count; ++pin) {
            const pin_ref input{side, pin};
            const std::vector<pin_ref> sources = clock_sources(pair.left, pair.right, input);
            if (sources.empty() ||
                std::any_of(sources.begin(), sources.end(),
                            [&](const pin_ref& p) { return index.joined(p, input); }))
                continue;
            faults.push_back(pair.label(input) + " is not wired to " +
                             pair.label(sources.front()) + ".");
        }
}

// An input the program does not know takes only the other side's output
// of the same name.
void check_unknown_inputs(const pair_view& pair, const std::vector<net>& nets,
                          const net_index& index, std::vector<std::string>& faults) {
    for (const char side : {'L', 'R'})
        for (int pin = 1; pin <= pin_count; ++pin) {
            if (!pair.of(side).is_unknown_input(pin)) continue;
            const pin_ref input{side, pin};
            const std::optional<pin_ref> driver = driver_of(pair, nets, index, input);
            if (!driver || (driver->side != side &&
                            pair.of(*driver).signal[driver->pin] == pair.of(side).signal[pin]))
                continue;
            faults.push_back(pair.label(input) + " is driven by " + pair.label(*driver) +
                             ", which is not its signal.");
        }
}

// Every wire goes to a pin in use, and every net carries something.
void check_used(const pair_view& pair, const std::vector<net>& nets,
                std::vector<std::string>& faults) {
    // Looks for two things: pins that are neither signal nor ground, and nets made of inputs
    // alone, such as two data inputs joined together.
    for (const net& wires : nets) {
        for (const pin_ref& p : wires)
            if (!pair.of(p).carries_signal(p.pin) && !pair.of(p).is_ground(p.pin))
                faults.push_back("Pin " + pair.phrase(p).substr(4) + " carries nothing.");
        const bool held = std::any_of(wires.begin(), wires.end(), [&](const pin_ref& p) {
            return pair.is_output(p) || pair.of(p).is_ground(p.pin);
        });
        // An empty net has no front pin to name, so it is passed over.
        if (!held && !wires.empty())
            faults.push_back("The net of " + pair.phrase(wires.front()) +
                             " has no output and no ground.");
    }
}

// Every rule but the other side first, which asks the others whether a
// move is allowed.
std::vector<std::string> faults_but_other_side_first(const pair_view& pair,
                                                     const std::vector<net>& nets) {
    const net_index index(nets);
    std::vector<std::string> faults;
    check_pins_in_one_net(pair, nets, faults);
    check_ground(pair, nets, index, faults);
    check_data(pair, nets, faults);
    check_drivers(pair, nets, faults);
    check_inputs(pair, nets, index, faults);
    check_busy(pair, index, faults);
    check_own_busy(pair, nets, index, faults);
    check_same_signal(pair, nets, index, faults);
    check_hang_up(pair, index, faults);
    check_latch(pair, nets, index, faults);
    check_clocks(pair, nets, index, faults);
    check_clock_sources(pair, index, faults);
    check_unknown_inputs(pair, nets, index, faults);
    check_used(pair, nets, faults);
    return faults;
}

// An RTS, DTR or DSR that is no busy line and feeds no input that needs a
// driver (wired to nothing, or only to RI and the like).
bool is_unused_steady_output(const pair_view& pair, const std::vector<net>& nets,
                             const net_index& index, const pin_ref& output) {
    const device_pins& device = pair.of(output);
    if (!device.is_output(output.pin) || device.is_busy_line(output.pin)) return false;
    const std::string_view name = device.kind(output.pin);
    if (name != "RTS" && name != "DTR" && name != "DSR") return false;
    const net* wires = net_of(nets, index, output);
    return wires == nullptr || std::none_of(wires->begin(), wires->end(), [&](const pin_ref& p) {
               return pair.of(p).is_handshake_input(p.pin);
           });
}

// A control input fed by loops of its own side while the other side has a
// steady output to spare, which could feed it without breaking a rule.
void check_other_side_first(const pair_view& pair, const std::vector<net>& nets,
                            std::vector<std::string>& faults) {
    const net_index index(nets);
    const std::vector<std::string> as_is = faults;
    for (const char side : {'L', 'R'})
        for (int pin = 1; pin <= pin_count; ++pin) {
            const pin_ref input{side, pin};
            if (!pair.of(side).is_input(pin) || !is_handshake_signal(pair.of(side).kind(pin)))
                continue;
            const net* wires = net_of(nets, index, input);
            if (wires == nullptr) continue;
            const bool own_side_alone =
                std::any_of(wires->begin(), wires->end(),
                            [&](const pin_ref& p) { return pair.is_output(p); }) &&
                std::none_of(wires->begin(), wires->end(), [&](const pin_ref& p) {
                    return p.side != side && pair.is_output(p);
                });
            if (!own_side_alone) continue;
            const char other = other_side(side);
            for (int out = 1; out <= pin_count; ++out) {
                const pin_ref spare{other, out};
                if (!is_unused_steady_output(pair, nets, index, spare)) continue;
                const std::vector<std::string> joined =
                    faults_but_other_side_first(pair, moved_to(nets, input, spare));
                const bool breaks = std::any_of(joined.begin(), joined.end(), [&](const auto& f) {
                    return std::find(as_is.begin(), as_is.end(), f) == as_is.end();
                });
                if (breaks) continue;
                faults.push_back(pair.label(input) + " is fed from its own side while " +
                                 pair.label(spare) + " is unused.");
                break;
            }
        }
}

// Whether an input of a device with a busy line can be fed from an output
// that stays on while the device is busy: the other side's DTR, RTS or
// DSR, a DCE's CTS or DCD, or its own DTR or RTS that is no busy line.
bool feedable_while_busy(const pair_view& pair, const pin_ref& input) {
    const char other = other_side(input.side);
    const device_pins& own = pair.of(input.side);
    const device_pins& far = pair.of(other);
    for (int out = 1; out <= pin_count; ++out) {
        if (far.is_output(out) && !far.is_busy_line(out) &&
            (far.is_named(out, "DTR") || far.is_named(out, "RTS") || far.is_named(out, "DSR") ||
             far.is_answer(out)))
            return true;
        if (own.is_output(out) && !own.is_busy_line(out) &&
            (own.is_named(out, "DTR") || own.is_named(out, "RTS")))
            return true;
    }
    return false;
}

std::string waits_while_busy(const pair_view& pair, const pin_ref& input) {
    const device_pins& own = pair.of(input.side);
    int busy = own.busy_pin;
    for (int pin = 1; busy == 0 && pin <= pin_count; ++pin)
        if (own.is_busy_line(pin)) busy = pin;
    return "The busy line " + pair.label({input.side, busy}) +
           " is the only output that could turn on its own " +
           pair.pin_text(input) + ": it would wait on itself while busy.";
}

}  // namespace

// Follows the chain from an input to the answer that drives it, to the inputs that answer waits
// for, and so on until it ends or returns. Take two DCEs with each CTS wired to the other's RTS:
// right RTS waits on left CTS, which waits on left RTS, which waits on right CTS, which waits on
// right RTS, the start, so the result is true.
bool waits_on_itself(const device_pins& left, const device_pins& right,
                     const std::vector<net>& nets, const pin_ref& input) {
    const pair_view pair{left, right};
    const net_index index(nets);
    std::vector<pin_ref> seen, next = inputs_waited_for(pair, nets, index, input);
    while (!next.empty()) {
        const pin_ref pin = next.back();
        next.pop_back();
        // The start is not put in the seen list beforehand, so coming back to it is noticed here.
        if (pin == input) return true;
        // Without this, a loop among other pins that never meets the input would keep the search
        // going for ever.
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
    std::vector<std::string> faults = faults_but_other_side_first(pair, nets);
    check_other_side_first(pair, nets, faults);
    return faults;
}

std::vector<std::pair<pin_ref, pin_ref>> own_busy_loops(const device_pins& left,
                                                        const device_pins& right,
                                                        const std::vector<net>& nets) {
    return busy_loops({left, right}, nets, net_index(nets));
}

std::vector<pin_ref> clock_sources(const device_pins& left, const device_pins& right,
                                   const pin_ref& input) {
    const device_pins& reader = input.side == 'L' ? left : right;
    const char other = other_side(input.side);
    const device_pins& source = other == 'L' ? left : right;
    std::vector<pin_ref> sources;
    if (!reader.is_input(input.pin) || !reader.is_clock(input.pin)) return sources;
    auto gather = [&](std::string_view name) {
        for (int pin = 1; pin <= pin_count; ++pin)
            if (source.is_output(pin) && source.is_clock(pin) && source.is_named(pin, name))
                sources.push_back({other, pin});
    };
    const std::string_view name = reader.kind(input.pin);
    gather(name);
    // Without the same clock: two terminals time each other's receive data
    // with their own transmit clocks, two modems back to back time each
    // other's transmit data with their receive clocks.
    const bool both_dce = reader.is_dce_like() && source.is_dce_like();
    const bool both_dte = !reader.is_dce_like() && !source.is_dce_like();
    if (sources.empty() && name == "RC" && both_dte) gather("ETC");
    if (sources.empty() && name == "ETC" && both_dce) gather("RC");
    return sources;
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
    // a busy line on a DCE's DTR, not a DCE's own answer to its RTS or DTR,
    // not its own device's busy line.
    for (const char side : {'L', 'R'}) {
        const device_pins& reader = pair.of(side);
        const char other = other_side(side);
        for (int pin = 1; pin <= pin_count; ++pin) {
            if (!reader.is_handshake_input(pin)) continue;
            if (reader.has_busy_line()) {
                if (!feedable_while_busy(pair, {side, pin}))
                    reasons.push_back(waits_while_busy(pair, {side, pin}));
                continue;
            }
            bool drivable = false;
            pin_ref busy{}, answer{};
            for (const char from : {other, side})
                for (int out = 1; out <= pin_count; ++out) {
                    if (!pair.of(from).is_handshake_output(out) || !pair.of(from).known[out])
                        continue;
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
