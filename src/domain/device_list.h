// The readable source of the starter database (data/devices.txt): parsed,
// classified and sorted into the records of database.dat.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "domain/record.h"
#include "util/result.h"

namespace harnex {

// One block of the text: its record (code filled in when it classifies, the
// code field blank for a device kept without one), the line it starts on,
// and why it cannot be stored ("line N: ..." or "device at line N: ..."),
// empty when it can.
struct listed_device {
    device_record record;
    int line;
    std::string problem;
};

// Every block of the text in its order. A device that no code fits but that
// has a data pin may be listed without a code ("expect: none") when
// accept_uncoded is set; otherwise it has a problem.
std::vector<listed_device> read_device_list(std::string_view text, bool accept_uncoded);

// The records as text in the same format, one block each, in their order:
// what read_device_list reads back as the same records.
std::string device_list_text(const std::vector<device_record>& records);

// Builds the records of the text, sorted as database.dat keeps them. Fails
// with a message naming the line on any malformed block, and on a device
// whose wiring does not classify as the code it expects.
result<std::vector<device_record>> build_device_list(std::string_view text);

// The records as the bytes of database.dat.
std::string encode_device_list(const std::vector<device_record>& records);

}  // namespace harnex
