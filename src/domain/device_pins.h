// What one device's record says about each pin of its connector, read as a
// technician reads it at the bench: the letter tells whether the pin is an
// input or an output, the abbreviation which signal it carries and whether
// it is a ground.
#pragma once

#include <array>
#include <string>

#include "domain/record.h"

namespace harnex {

enum class pin_use : unsigned char {
    none,           // carries nothing (blank, "N" or any other letter)
    input,          // "T": a signal to the device
    output,         // "F": a signal from the device
    signal_ground,  // named SG, SC, LG, CR or G (or pin 7 carrying no signal)
    frame_ground,   // named FG, PG, CG, EG or S
};

struct device_pins {
    std::array<pin_use, pin_count + 1> use{};       // by pin number; [0] unused
    std::array<std::string, pin_count + 1> signal;  // abbreviation, trailing blanks removed
    int signal_ground = 0;   // the pin that joins the other device's ground; 0 none
    bool peripheral = false; // a printer or terminal
    int busy_pin = 0;        // a peripheral's flow-control output; 0 none
    bool refuses_xon = false;  // the XON field says NO

    bool is_input(int pin) const { return use[pin] == pin_use::input; }
    bool is_output(int pin) const { return use[pin] == pin_use::output; }
    bool is_ground(int pin) const {
        return use[pin] == pin_use::signal_ground || use[pin] == pin_use::frame_ground;
    }
    // Data pins are 2 and 3; the ring indicator is named RI.
    bool is_data_input(int pin) const { return (pin == 2 || pin == 3) && is_input(pin); }
    bool is_data_output(int pin) const { return (pin == 2 || pin == 3) && is_output(pin); }
    bool is_ring_indicator(int pin) const { return signal[pin] == "RI"; }
    // An input that must be driven: any but the data inputs and RI.
    bool is_handshake_input(int pin) const {
        return is_input(pin) && !is_data_input(pin) && !is_ring_indicator(pin);
    }
    // An output that can hold another device's input on: not data, and not
    // RI, which is on only while the telephone rings.
    bool is_handshake_output(int pin) const {
        return is_output(pin) && !is_data_output(pin) && !is_ring_indicator(pin);
    }
    // Sends on pin 3 and receives on 2, as a modem does.
    bool is_dce_like() const { return is_data_output(3) && !is_data_output(2); }
    bool has_handshake_input() const;
    bool has_handshake_output() const;
};

// A printer or terminal: its code says so ("P" or "T"), or, for a device
// stored without a code, its FLOW CTRL field names one of its handshake
// outputs (a data pin there means XON/XOFF, not a busy line).
device_pins read_device_pins(const device_record& record);

// The sides of a cable as nets name them: 'L' and 'R', "left" and "right".
constexpr char other_side(char side) { return side == 'L' ? 'R' : 'L'; }
constexpr const char* side_name(char side) { return side == 'L' ? "left" : "right"; }

// Whether the busy line of a printer or terminal must reach the other
// device: it has one, and the other is a computer that reads a handshake
// input.
bool busy_must_reach(const device_pins& peripheral, const device_pins& computer);

// "pin 20 (DTR) of the right device", or "pin 20 of ..." when it has no name.
std::string pin_phrase(const device_pins& device, int pin, const char* device_name);

}  // namespace harnex
