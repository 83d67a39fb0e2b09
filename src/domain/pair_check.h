// The check of a cable against the two device records it is meant for: a
// cable is right for the pair when it has no fault. And the reasons why no
// cable can be right for a pair.
#pragma once

#include <string>
#include <vector>

#include "domain/wiring.h"
#include "domain/record.h"

namespace harnex {

// The left device is the one named on the left of the design screen, the
// right one on the right; nets name their pins with L and R accordingly.
// Each fault is one short sentence naming the device, the pin and its signal.
std::vector<std::string> cable_faults(const device_record& left, const device_record& right,
                                      const std::vector<net>& nets);

// Empty when some cable can be right for the pair; otherwise why none can.
std::vector<std::string> cabling_obstacles(const device_record& left,
                                           const device_record& right);

}  // namespace harnex
