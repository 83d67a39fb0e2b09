// The cable a technician would build for two particular devices, from what
// their records say of each pin: grounds joined, data crossed or straight as
// the two sides need, each control line to the same signal where the other
// side drives it, every input that must be on driven (from the other side's
// outputs before any loop of its own, and never from a busy line of its own
// device, directly or through a DCE's answers), a printer's busy line to an
// input that paces the computer, each clock from the clock that times the
// same data, and inputs whose signal the program does not know left open.
#pragma once

#include <vector>

#include "domain/device_pins.h"
#include "domain/wiring.h"

namespace harnex {

// The nets of the cable for the left and right device (the design screen's
// order). Meant for pairs without cabling obstacles; for such pairs the
// cable has no fault.
std::vector<net> make_cable(const device_pins& left, const device_pins& right);

}  // namespace harnex
