// Reading a device record pin by pin.
#include "domain/device_pins.h"

#include <algorithm>

#include "domain/abbreviations.h"
#include "domain/classifier.h"

namespace harnex {
namespace {

// These lists hold names as stored, since read_device_pins compares the trimmed abbreviation
// without passing it through signal_kind.
constexpr std::string_view signal_ground_names[] = {"SG", "SC", "LG", "CR", "G"};
constexpr std::string_view frame_ground_names[] = {"FG", "PG", "CG", "EG", "S"};
constexpr std::string_view handshake_names[] = {"RTS", "CTS", "DSR", "DTR", "DCD"};
// By their compared names.
constexpr std::string_view clock_names[] = {"C", "EC", "ERC", "T", "TC", "RC", "ETC"};
// signal_kind folds these to TC, which clock_names holds, so is_clock_signal finds them only after
// the folding.
constexpr std::string_view transmit_clock_names[] = {"TST", "TXC", "SCT"};
constexpr std::string_view receive_clock_names[] = {"RT", "RXC", "SCR"};
constexpr std::string_view terminal_clock_names[] = {"TT", "SCTE", "XTC"};
constexpr std::string_view secondary_names[] = {"SCTS", "SDCD", "SRTS", "SRD", "STD"};

template <std::size_t size>
bool named_in(std::string_view name, const std::string_view (&names)[size]) {
    return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

std::string trimmed(const char* text, std::size_t width) {
    std::string value(text, width);
    // The explicit length 2 makes the NUL part of the set of characters to strip. "CD" and two
    // blanks ends at index 1, so erasing starts at 2; a field of blanks gives npos, which wraps to
    // 0 and clears the string.
    value.erase(value.find_last_not_of(" \0", std::string::npos, 2) + 1);
    return value;
}

}  // namespace

// An unmatched name comes back as a view of the caller's own text, so that text must outlive the
// result.
std::string_view signal_kind(std::string_view name) {
    if (name == "CD" || name == "RLSD") return "DCD";
    if (name == "MR") return "DSR";
    if (name == "PB" || name == "AB") return "B";
    if (named_in(name, transmit_clock_names)) return "TC";
    if (named_in(name, receive_clock_names)) return "RC";
    if (named_in(name, terminal_clock_names)) return "ETC";
    return name;
}

bool is_handshake_signal(std::string_view name) {
    return named_in(signal_kind(name), handshake_names);
}
bool is_clock_signal(std::string_view name) { return named_in(signal_kind(name), clock_names); }
bool is_secondary_signal(std::string_view name) { return named_in(name, secondary_names); }

bool is_known_signal(std::string_view name) {
    if (is_clock_signal(name)) return true;
    if (name.empty() || name.size() > 4) return false;
    std::string field(name);
    // The lookup takes a field of four characters, so a shorter name is padded: "DTR" becomes
    // "DTR" and one blank.
    field.resize(4, ' ');
    return abbreviation_name(field.c_str())[0] != '\0';
}

bool device_pins::has_pacing_input() const {
    for (int pin = 1; pin <= pin_count; ++pin)
        if (is_pacing_input(pin)) return true;
    return false;
}

bool device_pins::has_busy_line() const {
    for (int pin = 1; pin <= pin_count; ++pin)
        if (is_busy_line(pin)) return true;
    return false;
}

device_pins read_device_pins(const device_record& record) {
    device_pins device;
    for (int pin = 1; pin <= pin_count; ++pin) {
        const pin_entry& entry = record.pins[pin - 1];
        device.signal[pin] = trimmed(entry.abbreviation, sizeof entry.abbreviation);
        // A pin without a name is not known either, so an unnamed input off pins 2 and 3 counts as
        // an unknown input.
        device.known[pin] = is_known_signal(device.signal[pin]);
        // Ground names are tested before the direction, so a pin named SG with direction T is a
        // ground, not an input. The lowest such pin becomes signal_ground; later ones are still
        // marked as grounds.
        if (named_in(device.signal[pin], signal_ground_names)) {
            device.use[pin] = pin_use::signal_ground;
            if (device.signal_ground == 0) device.signal_ground = pin;
        } else if (named_in(device.signal[pin], frame_ground_names)) {
            device.use[pin] = pin_use::frame_ground;
        } else if (entry.direction == 'T') {
            device.use[pin] = pin_use::input;
        } else if (entry.direction == 'F') {
            device.use[pin] = pin_use::output;
        }
    }
    // Pin 7 is the signal ground of the standard when it carries no signal.
    if (device.signal_ground == 0 && device.use[7] == pin_use::none) {
        device.use[7] = pin_use::signal_ground;
        device.signal_ground = 7;
    }

    device.code = trimmed(record.pin_config, sizeof record.pin_config);
    const char family = record.pin_config[0];
    const int flow = flow_control_pin(record);
    // This must follow the loop, because is_handshake_output reads the use and signal filled
    // there. The range test comes first, as flow indexes those arrays.
    const bool flow_is_output = flow >= 1 && flow <= pin_count && device.is_handshake_output(flow);
    device.peripheral =
        is_peripheral_side(family) || (!is_computer_side(family) && flow_is_output);
    // A computer whose flow pin is an output keeps busy_pin 0, so busy_must_reach is false when it
    // is passed as the peripheral.
    if (device.peripheral && flow_is_output) device.busy_pin = flow;
    const std::string xon = trimmed(record.xon, sizeof record.xon);
    device.refuses_xon = xon == "NO";
    return device;
}

bool busy_must_reach(const device_pins& peripheral, const device_pins& computer) {
    return peripheral.busy_pin != 0 && !computer.peripheral && computer.has_pacing_input();
}

std::string pin_phrase(const device_pins& device, int pin, int shown_number,
                       const char* device_name) {
    return "pin " + pin_label(device, pin, shown_number) + " of the " + device_name + " device";
}

// The pin finds the name while shown_number is printed: pin 20 carrying DTR, shown as 4, gives "4
// (DTR)".
std::string pin_label(const device_pins& device, int pin, int shown_number) {
    std::string label = std::to_string(shown_number);
    if (!device.signal[pin].empty()) label += " (" + device.signal[pin] + ")";
    return label;
}

}  // namespace harnex
