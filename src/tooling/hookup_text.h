// The whole of hookup.txt, generated from the diagrams of hookup.nets.
#pragma once

#include <string>
#include <vector>

#include "domain/hookup_drawing.h"

namespace harnex {

// Each diagram as section "Gnn", CR LF line ends.
std::string hookup_text(const std::vector<wiring_diagram>& diagrams);

}  // namespace harnex
