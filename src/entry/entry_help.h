// Help topic 1: the entry form's help and the list of signal abbreviations.
#pragma once

namespace harnex {

void show_entry_help(int window);

}  // namespace harnex
