// Cable design: pick two devices and show the wiring diagram between them.
#pragma once

#include "domain/record.h"
#include "text/help.h"

namespace harnex {

// F1 under a cable design: reading it, modems and synchronous lines.
inline constexpr help_entry design_help{3, "design.hlp", nullptr};

// Main-menu choice 3. 0 when a pick was cancelled, else the key that ended
// the final wait (never F1).
int design_cable();

// Shows the header, the pin columns and the diagram for two codes and names
// into the window. 1 when a diagram was shown, 0 when a message stood instead.
int show_hookup(const char* first_code, const char* second_code, const char* first_name,
                const char* second_name, int window);

// The design for two records in the order they were chosen: the standard
// diagram exactly as show_hookup shows it when it is right for both records,
// else a cable made for the pair under the same header, else the tables'
// message and why no cable can be right. 1 when a cable was shown.
int show_cable_design(const device_record& first, const device_record& second, int window);

// Line handler for the section reader: writes one diagram line after 21 blanks
// into the window of the last show_hookup or show_cable_design (at start the
// main window).
void write_diagram_line(const char* line);

// Puts the diagram window back as at start. For tests.
void cable_reset_state();

}  // namespace harnex
