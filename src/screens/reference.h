// Reference documents: the null-modem pages and the plain reference texts.
#pragma once

#include "text/help.h"

namespace harnex {

// F1 in the reference documents, one topic each.
inline constexpr help_entry null_modem_help{4, "nullmodm.hlp", nullptr};
inline constexpr help_entry rs232_help{5, "rs232.hlp", nullptr};
inline constexpr help_entry centronics_help{6, "centron.hlp", nullptr};
inline constexpr help_entry parallel_cable_help{7, "ibmpara.hlp", nullptr};
inline constexpr help_entry adapter_help{8, "mod2db25.hlp", nullptr};

int show_null_modem_pages();
void show_reference_text(const char* file_name, int help_topic);

}  // namespace harnex
