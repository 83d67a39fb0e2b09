// Main-menu choice 1: one device's whole record on one screen.
#pragma once

#include "domain/record.h"
#include "text/help.h"

namespace harnex {

// F1 on the device display: each of its lines.
inline constexpr help_entry product_help{9, "product.hlp", nullptr};

// The key that ended the display, or 0 when nothing was picked.
int show_device();
// One pin's abbreviation, signal name and direction at the main window's cursor.
void show_pin(const pin_entry& entry);

}  // namespace harnex
