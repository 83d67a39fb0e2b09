// Cable design: pick two devices and show the cable between them.
#pragma once

#include "domain/record.h"
#include "text/help.h"

namespace harnex {

// F1 under a cable design: reading it, modems and synchronous lines.
inline constexpr help_entry design_help{3, "design.hlp", nullptr};

// Main-menu choice 3. 0 when a pick was cancelled, else the key that ended
// the design screen.
int design_cable();

// The design screen for two records in the order they were chosen, in the
// window: the cable that the plan gives them (the standard diagram when it
// is right for both, else a cable made for the pair) under a header of both
// names, or the tables' message and why no cable can be right; then the
// closing lines. F1 shows the design help, 9 steps through the DE-9
// numberings the cable allows (an RJ45 end counting as DB25), L or R steps
// that end through the connectors its device can have (each the bell when
// there is none to offer), P or p prints the page and says whether it
// went; the first other key ends the screen and is returned.
int show_cable_design(const device_record& first, const device_record& second, int window);

}  // namespace harnex
