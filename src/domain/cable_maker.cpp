// Making a cable for two devices.
#include "domain/cable_maker.h"

#include <algorithm>
#include <string_view>

#include "domain/pair_check.h"

namespace harnex {
namespace {

// The other side's outputs that, crossed, drive an input: the null modem's
// RTS to CTS and DTR to DSR and DCD, and back.
std::vector<std::string_view> crossed_partners(std::string_view input) {
    if (input == "CTS") return {"RTS"};
    if (input == "DSR" || input == "DCD") return {"DTR"};
    if (input == "RTS") return {"CTS"};
    if (input == "DTR") return {"DSR", "DCD"};
    if (input == "SCTS") return {"SRTS"};
    if (input == "SRTS") return {"SCTS"};
    return {};
}

// One output and the inputs it drives.
struct driven_net {
    pin_ref driver;
    std::vector<pin_ref> inputs;
};

class cable_builder {
public:
    cable_builder(const device_pins& left, const device_pins& right)
        : left_(left), right_(right) {}

    std::vector<net> build() {
        std::vector<net> cable;
        for (const char from : {'L', 'R'}) add_data_net(from, cable);
        std::sort(cable.begin(), cable.end(),
                  [](const net& a, const net& b) { return a.front().pin < b.front().pin; });
        cable.push_back({{'L', left_.signal_ground}, {'R', right_.signal_ground}});
        for (const char side : {'L', 'R'}) route_busy_line(side);
        for (const char side : {'L', 'R'})
            for (int pin = 1; pin <= pin_count; ++pin) drive(side, pin);
        std::vector<net> handshake = driven_nets();
        std::stable_sort(handshake.begin(), handshake.end(), [](const net& a, const net& b) {
            return sort_key(a) < sort_key(b);
        });
        cable.insert(cable.end(), handshake.begin(), handshake.end());
        return cable;
    }

private:
    const device_pins& of(char side) const { return side == 'L' ? left_ : right_; }

    // A data output to a data input of the other side, crossed where both
    // ways are open (2 to 3 as between two terminals' ports).
    void add_data_net(char from, std::vector<net>& nets) const {
        const char to = other_side(from);
        for (const auto& [output, input] : {std::pair{2, 3}, std::pair{3, 2}, std::pair{2, 2},
                                            std::pair{3, 3}}) {
            if (!of(from).is_data_output(output) || !of(to).is_data_input(input)) continue;
            if (in_net(nets, {from, output}) || in_net(nets, {to, input})) continue;
            nets.push_back(from == 'L' ? net{{from, output}, {to, input}}
                                       : net{{to, input}, {from, output}});
            return;
        }
    }

    static bool in_net(const std::vector<net>& nets, const pin_ref& pin) {
        return std::any_of(nets.begin(), nets.end(), [&](const net& wires) {
            return std::find(wires.begin(), wires.end(), pin) != wires.end();
        });
    }

    // The computer inputs a busy line goes to: the input of its own name
    // (SRTS to SRTS); else a DTE's CTS, DSR and DCD; else a DCE's RTS;
    // else the first input it can pace the computer over.
    std::vector<int> busy_targets(const device_pins& computer, std::string_view busy) const {
        std::vector<int> targets;
        auto gather = [&](auto&& wanted) {
            for (int pin = 1; pin <= pin_count; ++pin)
                if (computer.is_pacing_input(pin) && wanted(computer.kind(pin)))
                    targets.push_back(pin);
        };
        gather([&](std::string_view name) { return name == busy; });
        if (targets.empty() && !computer.is_dce_like())
            gather([](std::string_view n) { return n == "CTS" || n == "DSR" || n == "DCD"; });
        if (targets.empty() && computer.is_dce_like())
            gather([](std::string_view name) { return name == "RTS"; });
        if (targets.empty()) {
            gather([](std::string_view) { return true; });
            if (targets.size() > 1) targets.erase(targets.begin() + 1, targets.end());
        }
        return targets;
    }

    void route_busy_line(char side) {
        const device_pins& peripheral = of(side);
        const char computer_side = other_side(side);
        if (!busy_must_reach(peripheral, of(computer_side))) return;
        const pin_ref busy{side, peripheral.busy_pin};
        for (int pin : busy_targets(of(computer_side), peripheral.kind(busy.pin)))
            connect(busy, {computer_side, pin});
    }

    // The outputs of a side that may hold an input on, those with one of
    // the names first, in that order, then the rest when all_others; never
    // one whose signal the program does not know.
    std::vector<pin_ref> outputs_of(char side, const std::vector<std::string_view>& names,
                                    bool all_others) const {
        const device_pins& device = of(side);
        auto usable = [&](int pin) { return device.is_handshake_output(pin) && device.known[pin]; };
        std::vector<pin_ref> found;
        for (std::string_view name : names)
            for (int pin = 1; pin <= pin_count; ++pin)
                if (usable(pin) && device.kind(pin) == name) found.push_back({side, pin});
        if (all_others) {
            // Busy lines last: they go off whenever the printer is busy.
            for (const bool busy : {false, true})
                for (int pin = 1; pin <= pin_count; ++pin)
                    if (usable(pin) && device.is_busy_line(pin) == busy)
                        found.push_back({side, pin});
        }
        return found;
    }

    // The outputs that stay on while a device with a busy line is busy and
    // may feed its input, best first: the other side's output of the same
    // signal, its crossed partner, its DTR, RTS or DSR, a DCE's CTS or DCD,
    // then the device's own DTR or RTS. Never a busy line, RI, a clock, the
    // secondary channel or a signal the program does not know.
    std::vector<pin_ref> steady_drivers_for(char side, int pin) const {
        const char other = other_side(side);
        std::vector<pin_ref> drivers;
        auto add = [&](const std::vector<pin_ref>& outputs) {
            for (const pin_ref& p : outputs)
                if (!of(p.side).is_busy_line(p.pin) &&
                    std::find(drivers.begin(), drivers.end(), p) == drivers.end())
                    drivers.push_back(p);
        };
        add(outputs_of(other, {of(side).kind(pin)}, false));
        add(outputs_of(other, crossed_partners(of(side).kind(pin)), false));
        add(outputs_of(other, {"DTR", "RTS", "DSR"}, false));
        if (of(other).is_dce_like()) add(outputs_of(other, {"CTS", "DCD"}, false));
        add(outputs_of(side, {"DTR", "RTS"}, false));
        return drivers;
    }

    // The outputs that may drive an input, best first: the other side's
    // output of the same signal (a terminal to a modem), the other side's
    // crossed partner (the null modem), any output of the other side, a
    // loop from the input's own side. RI follows the other side's RI, a
    // clock the clock that times the same data, a signal the program does
    // not know the other side's output of the same name; the secondary
    // channel, DRS and SS take only a partner. Those stay open otherwise.
    std::vector<pin_ref> drivers_for(char side, int pin) const {
        const device_pins& device = of(side);
        const char other = other_side(side);
        const std::string_view name = device.kind(pin);
        std::vector<pin_ref> drivers;
        if (device.is_ring_indicator(pin)) {
            for (int out = 1; out <= pin_count; ++out)
                if (of(other).is_output(out) && of(other).is_ring_indicator(out))
                    drivers.push_back({other, out});
            return drivers;
        }
        if (device.is_clock(pin)) return clock_sources(left_, right_, {side, pin});
        if (device.is_data_input(pin)) return drivers;
        if (device.is_unknown_input(pin)) {
            for (int out = 1; out <= pin_count; ++out)
                if (of(other).is_output(out) && of(other).signal[out] == device.signal[pin])
                    drivers.push_back({other, out});
            return drivers;
        }
        if (device.has_busy_line() && device.is_handshake_input(pin))
            return steady_drivers_for(side, pin);
        if (!name.empty())
            for (const pin_ref& same : outputs_of(other, {name}, false))
                if (same.pin != of(other).busy_pin) drivers.push_back(same);
        const std::vector<std::string_view> partners = crossed_partners(name);
        const std::vector<pin_ref> crossed = outputs_of(other, partners, false);
        drivers.insert(drivers.end(), crossed.begin(), crossed.end());
        if (device.input_may_stay_open(pin)) return drivers;
        const std::vector<pin_ref> any = outputs_of(other, {}, true);
        drivers.insert(drivers.end(), any.begin(), any.end());
        // At a DCE, DSR is the one output that may turn on its own RTS or DTR.
        std::vector<std::string_view> own = partners;
        own.push_back("DSR");
        const std::vector<pin_ref> loops = outputs_of(side, own, true);
        drivers.insert(drivers.end(), loops.begin(), loops.end());
        return drivers;
    }

    bool placed(const pin_ref& input) const {
        return std::any_of(driven_.begin(), driven_.end(), [&](const driven_net& n) {
            return std::find(n.inputs.begin(), n.inputs.end(), input) != n.inputs.end();
        });
    }

    // A driver that the rules allow for the input: never a busy line on a
    // DCE's DTR, never an answer that waits on the input itself, never a
    // wire that lets a busy line turn off an input of its own device.
    bool allowed(const pin_ref& driver, const pin_ref& input) {
        const device_pins& reader = of(input.side);
        if (driver.side != input.side && driver.pin == of(driver.side).busy_pin &&
            reader.is_dce_like() && reader.is_named(input.pin, "DTR"))
            return false;
        connect(driver, input);
        const std::vector<net> nets = driven_nets();
        const bool latched = reader.is_answered_input(input.pin) &&
                             waits_on_itself(left_, right_, nets, input);
        const bool waits_while_busy = !own_busy_loops(left_, right_, nets).empty();
        disconnect(input);
        return !latched && !waits_while_busy;
    }

    void drive(char side, int pin) {
        const pin_ref input{side, pin};
        if (!of(side).is_input(pin) || placed(input)) return;
        for (const pin_ref& driver : drivers_for(side, pin))
            if (allowed(driver, input)) {
                connect(driver, input);
                return;
            }
    }

    void connect(const pin_ref& driver, const pin_ref& input) {
        auto existing = std::find_if(driven_.begin(), driven_.end(),
                                     [&](const driven_net& n) { return n.driver == driver; });
        if (existing == driven_.end())
            existing = driven_.insert(driven_.end(), driven_net{driver, {}});
        existing->inputs.push_back(input);
    }

    void disconnect(const pin_ref& input) {
        for (driven_net& n : driven_) std::erase(n.inputs, input);
        std::erase_if(driven_, [](const driven_net& n) { return n.inputs.empty(); });
    }

    std::vector<net> driven_nets() const {
        std::vector<net> nets;
        for (const driven_net& wires : driven_) nets.push_back(net_of(wires));
        return nets;
    }

    // Left pins first, then right pins, each in pin order.
    static net net_of(const driven_net& wires) {
        net pins = wires.inputs;
        pins.push_back(wires.driver);
        std::sort(pins.begin(), pins.end(), [](const pin_ref& a, const pin_ref& b) {
            return a.side != b.side ? a.side == 'L' : a.pin < b.pin;
        });
        return pins;
    }

    // Nets with a left pin in the order of their first left pin, then those
    // on the right alone.
    static std::pair<int, int> sort_key(const net& wires) {
        return wires.front().side == 'L' ? std::pair{0, wires.front().pin}
                                         : std::pair{1, wires.front().pin};
    }

    const device_pins& left_;
    const device_pins& right_;
    std::vector<driven_net> driven_;
};

}  // namespace

std::vector<net> make_cable(const device_pins& left, const device_pins& right) {
    return cable_builder(left, right).build();
}

}  // namespace harnex
