// The shipped wiring and starter devices, read from the source tree's data
// folder as the tools read them.
#pragma once

#include <vector>

#include "domain/hookup_drawing.h"
#include "domain/record.h"

namespace harnex::testing {

// The diagrams of data/hookup.nets; none, with a failure, when it does not parse.
std::vector<wiring_diagram> shipped_diagrams();
// The devices of data/devices.txt, sorted as stored; none, with a failure,
// when the list does not build.
std::vector<device_record> starter_devices();

}  // namespace harnex::testing
