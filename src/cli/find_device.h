// Finding the devices that the command line names: a record number as
// list prints them, or a text found in one device's company, product or
// port; and the refusal of a connector a device's record cannot have.
#pragma once

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "domain/device_pins.h"
#include "domain/pin_numbering.h"
#include "storage/database.h"

namespace harnex {

// A record number as list prints it: digits only, from 1; 0 for anything
// else, and for a number too large to be one.
std::size_t record_number(const std::string& word);
bool is_number(const std::string& word);

// The text as record_contains looks for it: a to z as A to Z.
std::string search_key(std::string text);

// The one device a text matched, or none after a message listing them.
std::optional<numbered_record> only_match(const std::string& text, const std::vector<numbered_record>& found,
                                          std::ostream& err);

struct device_pair {
    numbered_record first, second;
};

// Two devices of the database at the path, each a record number as list
// prints them or a text found in exactly one device's company, product or
// port; digits that number no record are a text too ("2400" for a 2400
// bit/s modem). A number is read on its own; the texts are looked for in
// one pass through the file. None after a message.
std::optional<device_pair> find_pair(const std::string& path, const std::string& first, const std::string& second,
                                     std::ostream& err);

// The device a word names in the database file: a record number as list
// prints them, else a text found in exactly one device's company, product
// or port; none after a message on err.
std::optional<numbered_record> find_device(const std::string& path, const std::string& word,
                                           std::ostream& err);

// "harnex-cli: device N uses pin P, which a DE-9 lacks" for the device of
// record index when its record cannot have the connector; empty when it
// can.
std::string connector_misfit(const device_pins& device, std::size_t index, connector kind);

}  // namespace harnex
