// The wiring of the 73 standard hookup diagrams, built into the program from
// hookup.nets, so that a diagram can be checked against two device records.
#pragma once

#include "domain/wiring.h"

namespace harnex {

// Diagram 1..73, or null for any other number.
const wiring_diagram* standard_wiring(int diagram);

}  // namespace harnex
