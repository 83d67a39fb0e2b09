// String helpers.
#include "util/strings.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace harnex {
namespace {

// Finds where padded fixed-width text ends, eight bytes at a time, and joins, trims and
// upper-cases strings. shown_length gets the first NUL from length_before_nul, then backs over
// blanks. Subtracting byte_ones makes a zero byte borrow, which sets its top bit for byte_highs to
// pick out.
constexpr std::uint64_t byte_ones = 0x0101010101010101u;
constexpr std::uint64_t byte_highs = 0x8080808080808080u;
constexpr std::uint64_t eight_blanks = 0x2020202020202020u;

std::uint64_t word_at(const char* bytes) {
    std::uint64_t word = 0;
    // Copied, since bytes may not be aligned for a 64-bit read.
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// The first NUL of the bytes, or width.
std::size_t length_before_nul(const char* bytes, std::size_t width) {
    std::size_t at = 0;
    // countr_zero finds the first NUL only where the lowest byte comes first in memory; elsewhere
    // the byte loop does all the work.
    if constexpr (std::endian::native == std::endian::little) {
        for (; at + 8 <= width; at += 8) {
            const std::uint64_t word = word_at(bytes + at);
            // The lowest flagged byte is the first zero byte; flags above
            // it may be false.
            const std::uint64_t zeros = (word - byte_ones) & ~word & byte_highs;
            // A NUL in the third byte flags bit 23, and 23 / 8 is index 2.
            if (zeros != 0) return at + static_cast<std::size_t>(std::countr_zero(zeros)) / 8;
        }
    }
    while (at < width && bytes[at] != '\0') ++at;
    return at;
}

}  // namespace

std::string spoken_list(const std::vector<std::string>& items) {
    std::string list;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) list += i + 1 == items.size() ? " and " : ", ";
        list += items[i];
    }
    return list;
}

std::size_t shown_length(const char* bytes, std::size_t width) {
    std::size_t length = length_before_nul(bytes, width);
    while (length >= 8 && word_at(bytes + length - 8) == eight_blanks) length -= 8;
    while (length > 0 && bytes[length - 1] == ' ') --length;
    return length;
}

char* upcase_in_place(char* text) {
    for (char* c = text; *c != '\0'; ++c) *c = upcase_char(*c);
    return text;
}

char* trim_blanks(char* text) {
    char* first = text;
    while (*first == ' ') ++first;
    char* end = first + std::strlen(first);
    while (end > first && end[-1] == ' ') --end;
    std::size_t length = static_cast<std::size_t>(end - first);
    // Source and target overlap, which memmove allows.
    std::memmove(text, first, length);
    text[length] = '\0';
    return text;
}

char* upcase_copy(char* destination, const char* source, int n) {
    char* out = destination;
    // A negative n does not reach zero, so the copy runs to the source's NUL and adds one.
    while (n != 0 && *source != '\0') {
        *out++ = upcase_char(*source++);
        --n;
    }
    if (n != 0) *out = '\0';
    return destination;
}

}  // namespace harnex
