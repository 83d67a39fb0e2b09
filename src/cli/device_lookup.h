// What the subcommands that show devices share: one device found as the
// cable subcommand finds each of its two, and the refusal of a connector
// its record cannot have.
#pragma once

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>

#include "domain/device_pins.h"
#include "domain/pin_numbering.h"
#include "storage/database.h"

namespace harnex {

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
