// Making and checking a loopback plug for one device.
#include "domain/loopback_plug.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "domain/pair_check.h"
#include "util/strings.h"

namespace harnex {
namespace {

// What a plug does with one input of the device.
enum class plug_input {
    data,       // fed by the data output
    driven,     // held on by an output of the device
    clock,      // left open: no plug gives a clock
    secondary,  // left open: the secondary channel
    unknown,    // left open: a signal the program does not know
    needless,   // left open: RI, data rate or speed select read nothing when open
};

bool is_dte(const device_pins& device) { return !device.peripheral && !device.is_dce_like(); }

// The output a DTE loops to its DTR's partners, when it has one.
int dte_dtr(const device_pins& device) {
    for (int pin = 1; pin <= pin_count; ++pin)
        if (device.is_handshake_output(pin) && device.is_named(pin, "DTR")) return pin;
    return 0;
}

plug_input input_kind(const device_pins& device, int pin) {
    if (device.is_data_input(pin)) return plug_input::data;
    if (device.is_clock(pin)) return plug_input::clock;
    if (is_secondary_signal(device.kind(pin))) return plug_input::secondary;
    if (!device.known[pin]) return plug_input::unknown;
    // A DTE's RI goes with its DSR and DCD, on its DTR.
    if (device.is_ring_indicator(pin))
        return is_dte(device) && dte_dtr(device) != 0 ? plug_input::driven : plug_input::needless;
    return device.is_handshake_input(pin) ? plug_input::driven : plug_input::needless;
}

// An output that may hold one of the device's own inputs on: a control
// line, but not on a DCE-like port its CTS or DCD, which answer its RTS
// and DTR.
bool may_drive(const device_pins& device, int pin) {
    return device.is_handshake_output(pin) && !device.is_answer(pin);
}

// An output that stays on while the device works: not its busy line.
bool is_steady(const device_pins& device, int pin) {
    return may_drive(device, pin) && !device.is_busy_line(pin);
}

// The device's output of that name that may drive, or 0.
int output_named(const device_pins& device, std::string_view name) {
    for (int pin = 1; pin <= pin_count; ++pin)
        if (may_drive(device, pin) && device.is_named(pin, name)) return pin;
    return 0;
}

// The output a technician would loop to the input first: a DTE's (and a
// printer's) RTS for CTS and DTR for DSR, DCD and RI; a DCE-like port's
// DSR for every input.
int partner_of(const device_pins& device, int pin) {
    if (device.is_dce_like() && !device.peripheral) return output_named(device, "DSR");
    const std::string_view name = device.kind(pin);
    if (name == "CTS") return output_named(device, "RTS");
    if (name == "DSR" || name == "DCD" || device.is_ring_indicator(pin))
        return output_named(device, "DTR");
    return 0;
}

// The outputs that may drive an input, best first: its partner, the other
// steady outputs, the busy line last.
std::vector<int> drivers_for(const device_pins& device, int pin) {
    std::vector<int> drivers;
    if (const int partner = partner_of(device, pin);
        partner != 0 && !device.is_busy_line(partner))
        drivers.push_back(partner);
    if (device.is_ring_indicator(pin)) return drivers;  // a DTE's RI: its DTR alone
    for (const bool busy : {false, true})
        for (int out = 1; out <= pin_count; ++out)
            if (may_drive(device, out) && device.is_busy_line(out) == busy &&
                std::find(drivers.begin(), drivers.end(), out) == drivers.end())
                drivers.push_back(out);
    return drivers;
}

int data_output(const device_pins& device) {
    for (const int pin : {2, 3})
        if (device.is_data_output(pin)) return pin;
    return 0;
}

int data_input(const device_pins& device) {
    for (const int pin : {3, 2})
        if (device.is_data_input(pin)) return pin;
    return 0;
}

const device_pins& no_device() {
    static const device_pins none{};
    return none;
}

bool waits(const device_pins& device, const std::vector<net>& nets, int pin) {
    return device.is_answered_input(pin) && waits_on_itself(device, no_device(), nets, {'L', pin});
}

// Each net its output first, then its inputs rising; the nets by output.
void put_in_order(std::vector<net>& nets) {
    for (net& wires : nets)
        std::sort(wires.begin() + 1, wires.end(),
                  [](const pin_ref& a, const pin_ref& b) { return a.pin < b.pin; });
    std::sort(nets.begin(), nets.end(),
              [](const net& a, const net& b) { return a.front().pin < b.front().pin; });
}

// Whether an output may feed the input in the nets: one of its drivers
// that does not make it wait on itself.
std::optional<int> first_feed(const device_pins& device, const std::vector<net>& nets, int input) {
    for (const int driver : drivers_for(device, input))
        if (!waits(device, moved_to(nets, {'L', input}, {'L', driver}), input)) return driver;
    return std::nullopt;
}

bool can_be_fed(const device_pins& device, const std::vector<net>& nets, int input) {
    return first_feed(device, nets, input).has_value();
}

class plug_builder {
public:
    explicit plug_builder(const device_pins& device) : device_(device) {}

    std::vector<net> build() {
        nets_.push_back({{'L', data_output(device_)}, {'L', data_input(device_)}});
        for (int pin = 1; pin <= pin_count; ++pin)
            if (device_.is_input(pin) && input_kind(device_, pin) == plug_input::driven)
                drive(pin);
        put_in_order(nets_);
        return std::move(nets_);
    }

private:
    void drive(int pin) {
        if (const std::optional<int> driver = first_feed(device_, nets_, pin))
            nets_ = moved_to(nets_, {'L', pin}, {'L', *driver});
    }

    const device_pins& device_;
    std::vector<net> nets_;
};

std::string label(const device_pins& device, int pin, const end_numbering& end) {
    return pin_label(device, pin, end.shown(pin));
}

// "pin 4 (RTS)" in DB25 numbers, as the faults name pins.
std::string phrase(const device_pins& device, int pin) {
    return "pin " + pin_label(device, pin, pin);
}

std::optional<int> driver_in(const device_pins& device, const net& wires) {
    for (const pin_ref& p : wires)
        if (device.is_output(p.pin)) return p.pin;
    return std::nullopt;
}

// The inputs the busy line holds on, directly or through the answers of a
// DCE-like port's RTS and DTR that it drives.
std::vector<int> inputs_behind(const device_pins& device, const std::vector<net>& nets,
                               int output) {
    const net_index index(nets);
    std::vector<int> reached, outputs{output}, seen;
    while (!outputs.empty()) {
        const int from = outputs.back();
        outputs.pop_back();
        if (std::find(seen.begin(), seen.end(), from) != seen.end()) continue;
        seen.push_back(from);
        for (int pin = 1; pin <= pin_count; ++pin) {
            if (!device.is_input(pin) || !index.joined({'L', from}, {'L', pin})) continue;
            reached.push_back(pin);
            if (device.is_answered_input(pin))
                for (int answer = 1; answer <= pin_count; ++answer)
                    if (device.is_answer(answer)) outputs.push_back(answer);
        }
    }
    return reached;
}

// The first steady output, which may serve in place of the busy line, or
// 0.
int other_driver(const device_pins& device) {
    for (int out = 1; out <= pin_count; ++out)
        if (is_steady(device, out)) return out;
    return 0;
}

class plug_judge {
public:
    plug_judge(const device_pins& device, const std::vector<net>& nets)
        : device_(device), nets_(nets), index_(nets) {}

    std::vector<std::string> faults() {
        check_one_net_each();
        check_data();
        check_outputs();
        check_inputs();
        check_busy();
        check_pins();
        return std::move(faults_);
    }

private:
    void add(std::string fault) { faults_.push_back(std::move(fault)); }

    std::string phrase_of(int pin) const { return phrase(device_, pin); }

    void check_one_net_each() {
        std::vector<int> seen;
        for (const net& wires : nets_)
            for (const pin_ref& p : wires) {
                if (std::find(seen.begin(), seen.end(), p.pin) != seen.end())
                    add("Pin " + phrase_of(p.pin).substr(4) + " is in two nets.");
                seen.push_back(p.pin);
            }
    }

    void check_data() {
        const int output = data_output(device_), input = data_input(device_);
        if (output == 0 || input == 0) return;
        const int n = index_.of({'L', output});
        const bool alone = n >= 0 && nets_[static_cast<std::size_t>(n)].size() == 2 &&
                           index_.joined({'L', output}, {'L', input});
        if (!alone)
            add("Data from " + phrase_of(output) + " does not come back alone on " +
                phrase_of(input) + ".");
    }

    void check_outputs() {
        for (const net& wires : nets_) {
            std::vector<int> outputs;
            for (const pin_ref& p : wires)
                if (device_.is_output(p.pin)) outputs.push_back(p.pin);
            if (outputs.size() >= 2)
                add("Two outputs, " + phrase_of(outputs[0]) + " and " + phrase_of(outputs[1]) +
                    ", are joined.");
        }
    }

    std::optional<int> driver_of(int pin) const {
        const int n = index_.of({'L', pin});
        if (n < 0) return std::nullopt;
        return driver_in(device_, nets_[static_cast<std::size_t>(n)]);
    }

    void check_inputs() {
        for (int pin = 1; pin <= pin_count; ++pin) {
            if (!device_.is_input(pin)) continue;
            const plug_input kind = input_kind(device_, pin);
            const std::optional<int> driver = driver_of(pin);
            if (kind == plug_input::driven && !driver && can_be_fed(device_, nets_, pin)) {
                add("Nothing drives " + phrase_of(pin) + ".");
            } else if (kind != plug_input::driven && kind != plug_input::data && driver) {
                add("Pin " + phrase_of(pin).substr(4) + " needs no driver, but " +
                    phrase_of(*driver) + " drives it.");
            }
            if (waits(device_, nets_, pin))
                add("Pin " + phrase_of(pin).substr(4) + " waits on itself through " +
                    phrase_of(*driver) + ".");
        }
    }

    void check_busy() {
        const int busy = device_.busy_pin;
        if (busy == 0) return;
        for (const int input : inputs_behind(device_, nets_, busy))
            if (const int other = other_driver(device_); other != 0)
                add("The busy line " + phrase_of(busy).substr(4) + " reaches " + phrase_of(input) +
                    ", which " + phrase_of(other) + " could hold on.");
    }

    void check_pins() {
        for (const net& wires : nets_) {
            for (const pin_ref& p : wires)
                if (!device_.carries_signal(p.pin))
                    add("Pin " + phrase_of(p.pin).substr(4) + " carries no signal.");
            if (!wires.empty() && !driver_in(device_, wires))
                add("The net of " + phrase_of(wires.front().pin) + " has no output.");
        }
    }

    const device_pins& device_;
    const std::vector<net>& nets_;
    net_index index_;
    std::vector<std::string> faults_;
};

}  // namespace

loopback_plug make_loopback_plug(const device_pins& device) {
    loopback_plug plug;
    if (data_output(device) == 0)
        plug.reasons.emplace_back("The device has no data output: it sends nothing to loop back.");
    if (data_input(device) == 0)
        plug.reasons.emplace_back("The device has no data input: it cannot read back what it sends.");
    if (plug.reasons.empty()) plug.nets = plug_builder(device).build();
    return plug;
}

std::vector<std::string> plug_faults(const device_pins& device, const std::vector<net>& nets) {
    return plug_judge(device, nets).faults();
}

std::vector<std::string> plug_notes(const device_pins& device, const loopback_plug& plug,
                                    const end_numbering& end) {
    std::vector<std::string> notes;
    for (const net& wires : plug.nets) {
        const int output = wires.front().pin;
        std::vector<std::string> inputs;
        for (std::size_t i = 1; i < wires.size(); ++i)
            inputs.push_back(label(device, wires[i].pin, end));
        const std::string from = label(device, output, end);
        if (device.is_data_output(output)) {
            notes.push_back("Data sent on " + from + " comes back on " + spoken_list(inputs) + ".");
        } else if (device.is_busy_line(output)) {
            notes.push_back("The busy line " + from + " turns on " + spoken_list(inputs) +
                            ": no other output can, so the device waits on itself while busy.");
        } else {
            // A modem's outputs answer its inputs: the loop works only where
            // the device holds the output on by itself.
            const std::string condition =
                device.is_dce_like() ? ", if the device holds " + from + " on by itself (see its switches)"
                                     : "";
            notes.push_back(from + " turns on " + spoken_list(inputs) + condition + ".");
        }
    }
    if (!plug.reasons.empty()) return notes;
    const net_index index(plug.nets);
    for (int pin = 1; pin <= pin_count; ++pin) {
        if (!device.is_input(pin) || index.of({'L', pin}) >= 0) continue;
        const std::string open = label(device, pin, end) + " is left open: ";
        switch (input_kind(device, pin)) {
            case plug_input::data: break;
            case plug_input::clock:
                notes.push_back(open + "it takes a clock, which no plug gives.");
                break;
            case plug_input::secondary:
                notes.push_back(open + "it belongs to the secondary channel.");
                break;
            case plug_input::unknown:
                notes.push_back(open + "its signal is not one the program knows.");
                break;
            case plug_input::needless: notes.push_back(open + "it needs no driver."); break;
            case plug_input::driven:
                notes.push_back(open + (device.is_answered_input(pin)
                                            ? "no output of the device may turn it on (its own "
                                              "CTS and DCD answer it)."
                                            : "no output of the device can turn it on."));
                break;
        }
    }
    return notes;
}

std::string plug_text(const loopback_plug& plug) {
    if (plug.nets.empty()) return "none";
    std::string text;
    for (const net& wires : plug.nets) {
        if (!text.empty()) text += ' ';
        text += net_text(wires);
    }
    return text;
}

}  // namespace harnex
