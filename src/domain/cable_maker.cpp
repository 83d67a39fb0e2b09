// Making a cable for two device records.
#include "domain/cable_maker.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "domain/device_pins.h"
#include "domain/hookup_drawing.h"
#include "util/wrap.h"

namespace harnex {
namespace {

// Names that mean the same signal.
std::string_view same_signal(std::string_view name) {
    if (name == "CD" || name == "RLSD") return "DCD";
    if (name == "PB" || name == "AB") return "B";
    return name;
}

// The other side's outputs that, crossed, drive an input: the null modem's
// RTS to CTS and DTR to DSR and DCD, and back.
std::vector<std::string_view> crossed_partners(std::string_view input) {
    input = same_signal(input);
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
    cable_builder(const device_record& left, const device_record& right)
        : left_(read_device_pins(left)), right_(read_device_pins(right)) {}

    wiring_diagram build() {
        wiring_diagram cable;
        for (const char from : {'L', 'R'}) add_data_net(from, cable.nets);
        std::sort(cable.nets.begin(), cable.nets.end(),
                  [](const net& a, const net& b) { return a.front().pin < b.front().pin; });
        cable.nets.push_back({{'L', left_.signal_ground}, {'R', right_.signal_ground}});
        drive_all();
        std::vector<net> handshake;
        for (const driven_net& wires : driven_) handshake.push_back(net_of(wires));
        std::stable_sort(handshake.begin(), handshake.end(), [](const net& a, const net& b) {
            return sort_key(a) < sort_key(b);
        });
        cable.nets.insert(cable.nets.end(), handshake.begin(), handshake.end());
        add_loop_notes(cable.notes);
        add_pacing_note(cable.notes);
        return cable;
    }

private:
    const device_pins& of(char side) const { return side == 'L' ? left_ : right_; }

    // A data output to a data input of the other side, crossed where both
    // ways are open (2 to 3 as between two terminals' ports).
    void add_data_net(char from, std::vector<net>& nets) {
        const char to = other_side(from);
        for (const auto& [output, input] : {std::pair{2, 3}, std::pair{3, 2}, std::pair{2, 2},
                                            std::pair{3, 3}}) {
            if (!of(from).is_data_output(output) || !of(to).is_data_input(input)) continue;
            if (in_data_net(nets, {from, output}) || in_data_net(nets, {to, input})) continue;
            nets.push_back(from == 'L' ? net{{from, output}, {to, input}}
                                       : net{{to, input}, {from, output}});
            return;
        }
    }

    static bool in_data_net(const std::vector<net>& nets, const pin_ref& pin) {
        return std::any_of(nets.begin(), nets.end(), [&](const net& wires) {
            return std::find(wires.begin(), wires.end(), pin) != wires.end();
        });
    }

    // The first handshake output of a side whose signal is one of the names.
    int output_named(char side, const std::vector<std::string_view>& names) const {
        for (std::string_view name : names)
            for (int pin = 1; pin <= pin_count; ++pin)
                if (of(side).is_handshake_output(pin) &&
                    same_signal(of(side).signal[pin]) == same_signal(name))
                    return pin;
        return 0;
    }

    int any_output(char side) const {
        for (int pin = 1; pin <= pin_count; ++pin)
            if (of(side).is_handshake_output(pin)) return pin;
        return 0;
    }

    // The output that drives one input: the other side's output of the same
    // signal (straight, as between a terminal and a modem); for a computer's
    // input, else a peripheral's busy line; else the other side's crossed
    // partner (the null modem), else any of its outputs, else a loop from an
    // output of the input's own side. With busy_everywhere, a peripheral's
    // busy line drives every handshake input of the computer.
    std::optional<pin_ref> driver_of(char side, int pin, bool busy_everywhere) const {
        const char other = other_side(side);
        const std::string_view signal = of(side).signal[pin];
        if (of(side).is_input(pin) && of(side).is_ring_indicator(pin)) {
            for (int ring = 1; ring <= pin_count; ++ring)
                if (of(other).is_output(ring) && of(other).is_ring_indicator(ring))
                    return pin_ref{other, ring};
            return std::nullopt;
        }
        if (!of(side).is_handshake_input(pin)) return std::nullopt;
        const bool paced_by_other = of(other).busy_pin != 0 && !of(side).peripheral;
        if (paced_by_other && busy_everywhere) return pin_ref{other, of(other).busy_pin};
        if (const int same = output_named(other, {signal})) return pin_ref{other, same};
        if (paced_by_other) return pin_ref{other, of(other).busy_pin};
        const std::vector<std::string_view> partners = crossed_partners(signal);
        if (const int crossed = output_named(other, partners)) return pin_ref{other, crossed};
        if (const int output = any_output(other)) return pin_ref{other, output};
        if (const int loop = output_named(side, partners)) return pin_ref{side, loop};
        if (const int output = any_output(side)) return pin_ref{side, output};
        return std::nullopt;
    }

    // Drives every input; when a busy line then reaches none of the
    // computer's inputs, it drives them all instead.
    void drive_all() {
        for (const bool busy_everywhere : {false, true}) {
            driven_.clear();
            for (const char side : {'L', 'R'})
                for (int pin = 1; pin <= pin_count; ++pin) drive(side, pin, busy_everywhere);
            if (busy_reaches_computer()) return;
        }
    }

    bool busy_reaches_computer() const {
        for (const char side : {'L', 'R'}) {
            const device_pins& peripheral = of(side);
            if (!busy_must_reach(peripheral, of(other_side(side)))) continue;
            const pin_ref busy{side, peripheral.busy_pin};
            const bool reaches = std::any_of(driven_.begin(), driven_.end(), [&](const driven_net& n) {
                return n.driver == busy &&
                       std::any_of(n.inputs.begin(), n.inputs.end(),
                                   [&](const pin_ref& p) { return p.side != side; });
            });
            if (!reaches) return false;
        }
        return true;
    }

    void drive(char side, int pin, bool busy_everywhere) {
        const std::optional<pin_ref> driver = driver_of(side, pin, busy_everywhere);
        if (!driver) return;
        auto existing = std::find_if(driven_.begin(), driven_.end(),
                                     [&](const driven_net& n) { return n.driver == *driver; });
        if (existing == driven_.end()) existing = driven_.insert(driven_.end(), driven_net{*driver, {}});
        existing->inputs.push_back({side, pin});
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

    static std::string pin_label(const device_pins& device, int pin) {
        std::string label = std::to_string(pin);
        if (!device.signal[pin].empty()) label += " (" + device.signal[pin] + ")";
        return label;
    }

    // What each loop on a device's own connector is for.
    void add_loop_notes(std::vector<std::string>& notes) const {
        for (const driven_net& wires : driven_) {
            std::vector<std::string> looped;
            for (const pin_ref& input : wires.inputs)
                if (input.side == wires.driver.side)
                    looped.push_back(pin_label(of(input.side), input.pin));
            if (looped.empty()) continue;
            std::string list = looped.front();
            for (std::size_t i = 1; i < looped.size(); ++i)
                list += (i + 1 == looped.size() ? " and " : ", ") + looped[i];
            const std::string side = wires.driver.side == 'L' ? "Left" : "Right";
            const std::string driver = pin_label(of(wires.driver.side), wires.driver.pin);
            // A modem's outputs answer its inputs: such a loop works only
            // where the device holds the output on by itself.
            const std::string condition =
                of(wires.driver.side).is_dce_like()
                    ? ", if the device holds " + driver + " on by itself (see its switches)"
                    : "";
            add_wrapped(notes, side + "-side loop: " + driver + " turns on " + list + condition + ".");
        }
    }

    // A printer or terminal whose busy line cannot reach the computer.
    void add_pacing_note(std::vector<std::string>& notes) const {
        for (const char side : {'L', 'R'}) {
            const device_pins& peripheral = of(side);
            const device_pins& computer = of(other_side(side));
            if (!peripheral.peripheral || computer.peripheral ||
                busy_must_reach(peripheral, computer))
                continue;
            const std::string device = std::string("the ") + side_name(side) + " device";
            if (peripheral.refuses_xon)
                add_wrapped(notes, "No busy line can reach the computer, and " + device +
                                       " does not send XON/XOFF: it cannot be paced.");
            else
                add_wrapped(notes,
                            "No busy line can reach the computer: use XON/XOFF for " + device +
                                ".");
        }
    }

    // A note in lines that fit the diagram's width.
    static void add_wrapped(std::vector<std::string>& notes, const std::string& text) {
        for (std::string& line : wrap_words(text, diagram_width)) notes.push_back(std::move(line));
    }

    device_pins left_, right_;
    std::vector<driven_net> driven_;
};

}  // namespace

wiring_diagram make_cable(const device_record& left, const device_record& right) {
    return cable_builder(left, right).build();
}

}  // namespace harnex
