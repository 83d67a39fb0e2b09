// The pin configuration classifier: sums up how a device's serial connector
// is wired as a code "C01".."C16" (computers and modems) or "P01".."P15"
// (printers and terminals), or "call" when no known configuration fits.
#pragma once

#include "domain/record.h"

namespace harnex {

// Both return a constant string of the program: a three-character code or "call".
const char* classify_computer_config(const device_record& record);
const char* classify_peripheral_config(const device_record& record);

// Computers and modems (letter C or M) are the computer side, printers and
// terminals (P or T) the peripheral side: for a device type letter and for
// the family letter of a code alike.
inline bool is_computer_side(char letter) { return letter == 'C' || letter == 'M'; }
inline bool is_peripheral_side(char letter) { return letter == 'P' || letter == 'T'; }

// The code of a device of the given type letter: the computer-side
// classifier for C and M, the peripheral-side one for any other letter.
const char* classify_for_type(char type, const device_record& record);

// The FLOW CTRL field read as a decimal number, as strtol/atoi read it.
int flow_control_pin(const device_record& record);

}  // namespace harnex
