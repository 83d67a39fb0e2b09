// The device picker: a scrolling list of the stored devices.
#pragma once

#include "text/help.h"

#include "domain/record.h"

namespace harnex {

// F1 in the picker.
inline constexpr help_entry picker_help{2, "select.hlp", nullptr};

// The chosen record inside the record cache (valid until the next database
// read), or null when cancelled or the database is empty.
const device_record* pick_device();

}  // namespace harnex
