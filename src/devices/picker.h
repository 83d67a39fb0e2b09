// The device picker: a scrolling list of the stored devices.
#pragma once

#include "devices/record.h"

namespace harnex {

// The chosen record inside the record cache (valid until the next database
// read), or null when cancelled or the database is empty.
const device_record* pick_device();

}  // namespace harnex
