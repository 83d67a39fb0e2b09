// The cable a technician would build for two particular devices, from their
// records: grounds joined, data crossed or straight as the two sides need,
// every handshake input driven, a printer's busy line to the computer.
#pragma once

#include "domain/wiring.h"
#include "domain/record.h"

namespace harnex {

// The nets and notes of the cable for the left and right device (the
// design screen's order). Meant for pairs without cabling obstacles; for
// such pairs the cable has no fault. Its drawing fits the screen.
wiring_diagram make_cable(const device_record& left, const device_record& right);

}  // namespace harnex
