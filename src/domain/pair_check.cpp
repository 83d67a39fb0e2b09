// Checking a cable pin by pin against two device records.
#include "domain/pair_check.h"

#include <algorithm>
#include <array>

#include "domain/device_pins.h"

namespace harnex {
namespace {

struct pair_view {
    device_pins left;
    device_pins right;

    const device_pins& of(char side) const { return side == 'L' ? left : right; }
    std::string phrase(const pin_ref& p) const {
        return pin_phrase(of(p.side), p.pin, side_name(p.side));
    }
};

// Which net each pin of the two sides is in; -1 for none.
class net_index {
public:
    explicit net_index(const std::vector<net>& nets) {
        left_.fill(-1);
        right_.fill(-1);
        for (std::size_t i = 0; i < nets.size(); ++i)
            for (const pin_ref& p : nets[i]) slot(p) = static_cast<int>(i);
    }
    int of(const pin_ref& p) const {
        return (p.side == 'L' ? left_ : right_)[static_cast<std::size_t>(p.pin)];
    }
    bool joined(const pin_ref& a, const pin_ref& b) const { return of(a) >= 0 && of(a) == of(b); }

private:
    int& slot(const pin_ref& p) {
        return (p.side == 'L' ? left_ : right_)[static_cast<std::size_t>(p.pin)];
    }
    std::array<int, pin_count + 1> left_{}, right_{};
};

bool carries_signal(const device_pins& device, int pin) {
    return device.is_input(pin) || device.is_output(pin);
}

// True when data can pass from one side to the other: it has a data output
// and the other a data input.
bool data_can_pass(const device_pins& from, const device_pins& to) {
    const bool sends = from.is_data_output(2) || from.is_data_output(3);
    const bool receives = to.is_data_input(2) || to.is_data_input(3);
    return sends && receives;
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
            return pair.of(p.side).is_ground(p.pin);
        });
        const auto signal = std::find_if(wires.begin(), wires.end(), [&](const pin_ref& p) {
            return carries_signal(pair.of(p.side), p.pin);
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
                else if (carries_signal(pair.of(p.side), p.pin))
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
            if (pair.of(p.side).is_output(p.pin)) outputs.push_back(p);
        if (outputs.size() >= 2)
            faults.push_back("Two outputs, " + pair.phrase(outputs[0]) + " and " +
                             pair.phrase(outputs[1]) + ", are joined.");
    }
}

bool net_has_output(const pair_view& pair, const std::vector<net>& nets, int net_number) {
    if (net_number < 0) return false;
    const net& wires = nets[static_cast<std::size_t>(net_number)];
    return std::any_of(wires.begin(), wires.end(),
                       [&](const pin_ref& p) { return pair.of(p.side).is_output(p.pin); });
}

// An input left open reads "off" and blocks the device.
void check_inputs(const pair_view& pair, const std::vector<net>& nets, const net_index& index,
                  std::vector<std::string>& faults) {
    for (const char side : {'L', 'R'})
        for (int pin = 1; pin <= pin_count; ++pin)
            if (pair.of(side).is_handshake_input(pin) &&
                !net_has_output(pair, nets, index.of({side, pin})))
                faults.push_back("Nothing drives " + pair.phrase({side, pin}) + ".");
}

// A printer's or terminal's busy line must reach the computer, when the
// computer reads any handshake input at all.
void check_busy(const pair_view& pair, const net_index& index, std::vector<std::string>& faults) {
    for (const char side : {'L', 'R'}) {
        const device_pins& peripheral = pair.of(side);
        const char computer_side = other_side(side);
        const device_pins& computer = pair.of(computer_side);
        if (!busy_must_reach(peripheral, computer)) continue;
        const pin_ref busy{side, peripheral.busy_pin};
        bool reaches = false;
        for (int pin = 1; pin <= pin_count; ++pin)
            if (computer.is_handshake_input(pin) && index.joined(busy, {computer_side, pin}))
                reaches = true;
        if (!reaches)
            faults.push_back("Busy " + pair.phrase(busy) + " reaches no input of the " +
                             side_name(computer_side) + " device.");
    }
}

}  // namespace

std::vector<std::string> cable_faults(const device_record& left, const device_record& right,
                                      const std::vector<net>& nets) {
    const pair_view pair{read_device_pins(left), read_device_pins(right)};
    const net_index index(nets);
    std::vector<std::string> faults;
    check_pins_in_one_net(pair, nets, faults);
    check_ground(pair, nets, index, faults);
    check_data(pair, nets, faults);
    check_drivers(pair, nets, faults);
    check_inputs(pair, nets, index, faults);
    check_busy(pair, index, faults);
    return faults;
}

std::vector<std::string> cabling_obstacles(const device_record& left,
                                           const device_record& right) {
    const pair_view pair{read_device_pins(left), read_device_pins(right)};
    std::vector<std::string> reasons;
    if (pair.left.peripheral && pair.right.peripheral)
        reasons.emplace_back("Both devices are printers or terminals.");
    for (const char side : {'L', 'R'})
        if (pair.of(side).signal_ground == 0)
            reasons.push_back(std::string("The ") + side_name(side) +
                              " device has no signal ground.");
    if (!data_can_pass(pair.left, pair.right) && !data_can_pass(pair.right, pair.left))
        reasons.emplace_back("No data can pass: neither device sends what the other receives.");
    if (!pair.left.has_handshake_output() && !pair.right.has_handshake_output())
        for (const char side : {'L', 'R'})
            for (int pin = 1; pin <= pin_count; ++pin)
                if (pair.of(side).is_handshake_input(pin))
                    reasons.push_back("Nothing in either device can drive " +
                                      pair.phrase({side, pin}) + ".");
    return reasons;
}

}  // namespace harnex
