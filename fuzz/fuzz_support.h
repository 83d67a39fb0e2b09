// Shared set-up of the fuzz targets: a private working folder, the headless
// console, and the window layer reset for every input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "screen/headless.h"

namespace harnex::fuzz {

// Enters a private temporary folder once and resets the screen; returns the
// console whose keys the target may queue.
headless_console& fresh_console();
void write_file(const char* name, std::string_view bytes);
// Queues every non-zero byte as a key code.
void push_key_bytes(headless_console& console, const std::uint8_t* data, std::size_t size);

}  // namespace harnex::fuzz
