// A cable as WireViz's YAML input, for drawing the harness.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "domain/pin_numbering.h"
#include "domain/record.h"
#include "domain/wiring.h"

namespace harnex {

// Two connectors, DB25 or DE9 as the numbering gives each side, with each
// used pin in its number there and labelled with its signal; one wire for
// each pin joined across, loops for the rest; the note lines as the cable's
// notes.
void write_wireviz(const std::vector<net>& nets, const std::vector<std::string>& notes,
                   const pin_numbering& numbering, const device_record& left,
                   const device_record& right, std::ostream& out);

}  // namespace harnex
