// The readable source of the starter database (data/devices.txt): parsed,
// classified and sorted into the records of database.dat.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "devices/record.h"

namespace harnex {

// Builds the records of the text, sorted as database.dat keeps them. Fails
// with a message naming the line on any malformed block, and on a device
// whose wiring does not classify as the code it expects.
bool build_device_list(std::string_view text, std::vector<device_record>& records,
                       std::string& error);

// The records as the bytes of database.dat.
std::string encode_device_list(const std::vector<device_record>& records);

}  // namespace harnex
