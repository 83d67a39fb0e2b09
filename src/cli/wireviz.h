// A cable as WireViz's YAML input, for drawing the harness.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "domain/pin_numbering.h"
#include "domain/record.h"
#include "domain/wiring.h"

namespace harnex {

// Two connectors, DB25, DE9 or RJ45 as the numbering gives each side, with
// each used pin in its number there and labelled with its signal (a rolled
// RJ45's ground on both 4 and 5); one wire for each pin joined across (one
// to each of 4 and 5), loops for the rest; the note lines as the cable's
// notes.
void write_wireviz(const std::vector<net>& nets, const std::vector<std::string>& notes,
                   const pin_numbering& numbering, const device_record& left,
                   const device_record& right, std::ostream& out);

}  // namespace harnex
