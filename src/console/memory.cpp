// Allocation that ends the program when memory runs out.
#include "console/memory.h"

#include <cstdlib>
#include <cstring>

#include "console/console.h"

namespace harnex {

void* alloc_or_exit(std::size_t size) {
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) con_exit(1, "memory allocation error\n\n");
    return block;
}

char* dup_string(const char* text) {
    std::size_t size = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(alloc_or_exit(size));
    std::memcpy(copy, text, size);
    return copy;
}

}  // namespace harnex
