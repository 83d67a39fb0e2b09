// A cable as WireViz's YAML input, for drawing the harness.
#pragma once

#include <ostream>

#include "domain/record.h"
#include "domain/wiring.h"

namespace harnex {

// Two DB25 connectors labelled with each used pin's signal, one wire for
// each pin joined across, loops for the rest; the cable's notes as the
// cable's notes.
void write_wireviz(const wiring_diagram& cable, const device_record& left,
                   const device_record& right, std::ostream& out);

}  // namespace harnex
