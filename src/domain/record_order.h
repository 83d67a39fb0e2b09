// The order of the device database: company, product and port.
#pragma once

#include "domain/record.h"

namespace harnex {

// Company, product and port, each compared over its full width as unsigned
// bytes with a to z turned into A to Z, a zero byte ending the text.
// Negative, 0 or positive.
int db_compare_keys(const device_record& a, const device_record& b);

}  // namespace harnex
