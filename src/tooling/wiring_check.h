// Checks a cable against what two pin configuration codes tell about their
// devices' pins: the pin-by-pin rules of the cable check, as far as a code
// tells the pins (the control lines by their standard pins: 4 RTS, 5 CTS,
// 6 DSR, 8 DCD, 20 DTR; 19 and 22, the secondary channel's request and RI,
// need no driver).
//
// The profiles come from running the classifier over every wiring of the
// pins it reads. A pin whose letter is the same for every device of a code is
// taken as given ("F" an output, "T" an input, a blank unused); one that no
// device of it has as "F" may be an input but never drives, and one that none
// has as "T" may drive but is never read. Any other pin keeps the role it has
// on a standard port of the device's kind: on a side that sends
// on pin 2, pins 5, 6, 8 and 22 may be inputs and 4 and 20 may be outputs; on
// a side that sends on pin 3 the reverse; on a printer or terminal, 11, 19
// and 25 may be busy outputs. Pins 1 and 7 are grounds unless the
// code fixes them as signals (then the device's ground is elsewhere). A computer is paced
// over its handshake inputs among pins 4, 5, 6, 8, 11, 19 and 20, but never
// over the DTR (20) of a side that sends on pin 3, which hangs up when off; a
// printer whose code fixes no flow pin may signal busy on any of its sure
// outputs.
//
// An error is a cable that is wrong for every device with the two codes; a
// warning one that is wrong for some of them.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "domain/wiring.h"

namespace harnex {

enum class pin_role : unsigned char {
    unused,
    ground,
    data,
    output,        // every device of the code drives it
    input,         // every device of the code reads it
    maybe_output,  // an output or unused
    maybe_input,   // an input or unused
};

struct code_profile {
    bool sends_on_3 = false;           // a DCE-like side: sends on 3, receives on 2
    // A peripheral's flow-control outputs: the flow pin when the code fixes it
    // as an output, else every sure output but the data, any of which may be
    // the one that signals busy. Empty when there is none.
    std::vector<int> busy_pins;
    std::array<pin_role, 26> roles{};  // by pin number
    bool has_ground = true;            // pin 7 is its signal ground
};

// The profile of "C01".."C16" or "P01".."P15"; nullptr for any other text.
const code_profile* profile_of(std::string_view code);

enum class verdict { clean, warning, error };

enum class wiring_rule {
    data,             // data not from transmit to receive alone
    ground,           // signal ground not joined between the sides
    grounded_signal,  // a ground tied to a signal
    two_outputs,      // two sure outputs in one net
    undriven,         // a sure input that nothing in its net can drive
    busy_lost,        // no busy output reaches any of the computer's handshake inputs
    same_signal,      // a sure control output not joined to the other side's input of its name
    hang_up,          // a busy output joined to a DCE-like side's DTR input (20)
    contention,       // a sure output joined to a pin that may be an output
    weak_drive,       // an input driven only by a pin that may be an output
    busy_partial,     // a busy output misses some of those inputs
};

struct rule_break {
    wiring_rule rule;
    pin_ref pin;    // the pin the rule is about
    pin_ref other;  // a second pin involved, or the same pin
};

verdict level_of(wiring_rule rule);
const char* rule_name(wiring_rule rule);  // one word, as in the exceptions table
std::string describe(const rule_break& broken);

struct cable_check {
    verdict level = verdict::clean;
    std::vector<rule_break> breaks;
};

// The left side is the row device of the tables, the right the column device.
cable_check check_cable(const code_profile& left, const code_profile& right,
                        const std::vector<net>& nets);

// True when the right side is a peripheral with busy outputs none of which the
// cable brings to a handshake input of the left: XON/XOFF must pace it.
bool paced_only_by_xon_xoff(const code_profile& left, const code_profile& right,
                            const std::vector<net>& nets);

// Every non-zero entry of both hookup tables.
struct table_entry {
    std::string left;   // "C04"
    std::string right;  // "P13" or "C09"
    int diagram;
};
std::vector<table_entry> table_entries();

}  // namespace harnex
