// Memory that the program cannot do without: an allocation that never
// returns null, and a copy of a text made with it.
#pragma once

#include <cstddef>

namespace harnex {

// A fatal end of the program with a message (status 1) when memory runs out.
void* alloc_or_exit(std::size_t size);

// A new copy from alloc_or_exit; the caller releases it with std::free.
char* dup_string(const char* text);

}  // namespace harnex
