// Help topic 1: the entry form's help and the list of signal abbreviations.
#pragma once

#include "text/help.h"

namespace harnex {

void show_entry_help(int window);

// F1 in the entry form's fields.
inline constexpr help_entry entry_help{1, nullptr, show_entry_help};

}  // namespace harnex
