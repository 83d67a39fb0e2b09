/*
 * Finds where fixed-width record text ends and turns code page 437 into UTF-8. shown_length serves
 * the header's field templates, cutting at a NUL and then dropping blanks; utf8 takes text of any
 * length and trims only trailing blanks.
 */
#include "cli/script_text.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "util/cp437.h"

namespace harnex {
namespace {

constexpr std::uint64_t byte_ones = 0x0101010101010101u;
constexpr std::uint64_t byte_highs = 0x8080808080808080u;
constexpr std::uint64_t eight_blanks = 0x2020202020202020u;

std::uint64_t word_at(const char* bytes) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// The first NUL of the bytes, or width.
std::size_t length_before_nul(const char* bytes, std::size_t width) {
    std::size_t at = 0;
    // Only in little-endian order is a word's lowest byte the first in memory; elsewhere the byte
    // loop below does all the work.
    if constexpr (std::endian::native == std::endian::little) {
        for (; at + 8 <= width; at += 8) {
            const std::uint64_t word = word_at(bytes + at);
            // The lowest flagged byte is the first zero byte; flags above
            // it may be false.
            const std::uint64_t zeros = (word - byte_ones) & ~word & byte_highs;
            // Flags are top bits: a first NUL at byte 2 gives 23 trailing zeros, and 23 / 8 is 2.
            if (zeros != 0) return at + static_cast<std::size_t>(std::countr_zero(zeros)) / 8;
        }
    }
    while (at < width && bytes[at] != '\0') ++at;
    return at;
}

}  // namespace

std::size_t shown_length(const char* bytes, std::size_t width) {
    std::size_t length = length_before_nul(bytes, width);
    while (length >= 8 && word_at(bytes + length - 8) == eight_blanks) length -= 8;
    while (length > 0 && bytes[length - 1] == ' ') --length;
    return length;
}

std::string utf8(std::string_view text) {
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    std::string out;
    append_cp437_as_utf8(out, text);
    return out;
}

}  // namespace harnex
