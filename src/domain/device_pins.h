// What one device's record says about each pin of its connector, read as a
// technician reads it at the bench: the letter tells whether the pin is an
// input or an output, the abbreviation which signal it carries and whether
// it is a ground.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "domain/record.h"

namespace harnex {

enum class pin_use : unsigned char {
    none,           // carries nothing (blank, "N" or any other letter)
    input,          // "T": a signal to the device
    output,         // "F": a signal from the device
    signal_ground,  // named SG, SC, LG, CR or G (or pin 7 carrying no signal)
    frame_ground,   // named FG, PG, CG, EG or S
};

// The name a signal is compared by: DCD for CD and RLSD, DSR for MR, B for
// the busy names PB and AB, TC for the transmit clocks TST, TXC and SCT, RC
// for the receive clocks RT, RXC and SCR, ETC for the terminal's transmit
// clocks TT, SCTE and XTC; any other name as it is.
std::string_view signal_kind(std::string_view name);

// The modem control lines RTS, CTS, DSR, DTR and DCD (by their compared name).
bool is_handshake_signal(std::string_view name);
// Clocks and timing: C, EC, ERC, T and the names of TC, RC and ETC.
bool is_clock_signal(std::string_view name);
// The secondary channel: SCTS, SDCD, SRTS, SRD and STD.
bool is_secondary_signal(std::string_view name);
// One of the program's abbreviations (abbreviation_table) or a clock name.
bool is_known_signal(std::string_view name);

struct device_pins {
    std::array<pin_use, pin_count + 1> use{};       // by pin number; [0] unused
    std::array<std::string, pin_count + 1> signal;  // abbreviation, trailing blanks removed
    std::array<bool, pin_count + 1> known{};        // the abbreviation is a known signal
    std::string code;        // the stored pin configuration code, trailing blanks removed
    int signal_ground = 0;   // the pin that joins the other device's ground; 0 none
    bool peripheral = false; // a printer or terminal
    int busy_pin = 0;        // a peripheral's flow-control output; 0 none
    bool refuses_xon = false;  // the XON field says NO

    bool is_input(int pin) const { return use[pin] == pin_use::input; }
    bool is_output(int pin) const { return use[pin] == pin_use::output; }
    bool is_signal_ground(int pin) const { return use[pin] == pin_use::signal_ground; }
    bool is_ground(int pin) const {
        return is_signal_ground(pin) || use[pin] == pin_use::frame_ground;
    }
    bool carries_signal(int pin) const { return is_input(pin) || is_output(pin); }
    // The name the pin's signal is compared by.
    std::string_view kind(int pin) const { return signal_kind(signal[pin]); }
    bool is_named(int pin, std::string_view name) const { return kind(pin) == name; }
    // Data pins are 2 and 3.
    bool is_data_input(int pin) const { return (pin == 2 || pin == 3) && is_input(pin); }
    bool is_data_output(int pin) const { return (pin == 2 || pin == 3) && is_output(pin); }
    bool is_ring_indicator(int pin) const { return signal[pin] == "RI"; }
    bool is_clock(int pin) const { return carries_signal(pin) && is_clock_signal(kind(pin)); }
    // An input off the data pins whose name the program does not know: often
    // a loop-test or mode control (RL, LL) that must stay off.
    bool is_unknown_input(int pin) const {
        return is_input(pin) && !is_data_input(pin) && !known[pin];
    }
    // An input that reads nothing but its own meaning when left open: data,
    // the ring indicator, clocks, the secondary channel, data rate select,
    // speed select and signals the program does not know.
    bool input_may_stay_open(int pin) const {
        const std::string_view name = kind(pin);
        return is_data_input(pin) || is_ring_indicator(pin) || is_clock_signal(name) ||
               is_secondary_signal(name) || name == "DRS" || name == "SS" ||
               is_unknown_input(pin);
    }
    // An input that reads off, and blocks the device, when nothing drives it.
    bool is_handshake_input(int pin) const { return is_input(pin) && !input_may_stay_open(pin); }
    // An output that can hold another device's input on: not data, not a
    // clock, and not RI, which is on only while the telephone rings.
    bool is_handshake_output(int pin) const {
        return is_output(pin) && !is_data_output(pin) && !is_ring_indicator(pin) &&
               !is_clock_signal(kind(pin));
    }
    // Receives on pin 2, as a modem does.
    bool is_dce_like() const { return is_data_input(2); }
    // An input over which a printer's busy line can stop this device: a
    // control line or the secondary channel, but not a DCE's DTR, which
    // hangs up when off, nor a signal the program does not know.
    bool is_pacing_input(int pin) const {
        const std::string_view name = kind(pin);
        return is_input(pin) && !is_data_input(pin) && !is_ring_indicator(pin) &&
               !is_clock_signal(name) && name != "DRS" && name != "SS" &&
               !(is_dce_like() && name == "DTR") && !is_unknown_input(pin);
    }
    // A line that goes off while the device is busy: its busy line, and on a
    // printer or terminal any other output named as a busy signal (PB, AB, B).
    bool is_busy_line(int pin) const {
        return pin != 0 &&
               (pin == busy_pin || (peripheral && is_output(pin) && is_named(pin, "B")));
    }
    // On a DCE, CTS and DCD answer RTS and DTR.
    bool is_answer(int pin) const {
        return is_dce_like() && is_output(pin) && (is_named(pin, "CTS") || is_named(pin, "DCD"));
    }
    // RTS and DTR of a DCE, which its CTS and DCD answer.
    bool is_answered_input(int pin) const {
        return is_dce_like() && is_input(pin) && (is_named(pin, "RTS") || is_named(pin, "DTR"));
    }
    bool has_pacing_input() const;
    bool has_busy_line() const;
};

// A printer or terminal: its code says so ("P" or "T"), or, for a device
// stored without a code, its FLOW CTRL field names one of its handshake
// outputs (a data pin there means XON/XOFF, not a busy line).
device_pins read_device_pins(const device_record& record);

// The sides of a cable as nets name them: 'L' and 'R', "left" and "right".
constexpr char other_side(char side) { return side == 'L' ? 'R' : 'L'; }
constexpr const char* side_name(char side) { return side == 'L' ? "left" : "right"; }

// Whether the busy line of a printer or terminal must reach the other
// device: it has one, and the other is a computer with an input it can
// be paced over.
bool busy_must_reach(const device_pins& peripheral, const device_pins& computer);

// "pin 20 (DTR) of the right device", or "pin 20 of ..." when it has no
// name; the number as shown.
std::string pin_phrase(const device_pins& device, int pin, int shown_number,
                       const char* device_name);

// "20 (DTR)", or "20" when the pin has no name; the number as shown.
std::string pin_label(const device_pins& device, int pin, int shown_number);

}  // namespace harnex
