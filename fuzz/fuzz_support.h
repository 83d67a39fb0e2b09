// Shared set-up of the fuzz targets: a private working folder, the headless
// console, and the program's state put back as at start for every input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "headless/headless.h"

namespace harnex::fuzz {

// On the first call enters a private folder /tmp/harnex-fuzz-* and points
// PATH nowhere (so that no print spooler is ever started); on every call
// drops leftover keys, puts every module's state back as at start, installs
// the console and initialises the windows.
headless_console& fresh_console();
// Replaces the file in the current folder with the bytes.
void write_file(const char* name, std::string_view bytes);
std::string_view as_text(const std::uint8_t* data, std::size_t size);
// Queues every non-zero byte as a key code.
void push_key_bytes(headless_console& console, const std::uint8_t* data, std::size_t size);
// Ends the run with a report when a property the code promises does not hold.
void check(bool holds, const char* what);

}  // namespace harnex::fuzz
