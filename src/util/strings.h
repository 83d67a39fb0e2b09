// String helpers on NUL-terminated 8-bit strings. Upper-casing touches only
// the letters a to z; a blank is the space character only.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace harnex {

char* upcase_in_place(char* text);
// Removes leading and trailing blanks; the rest moves to the buffer's start.
char* trim_blanks(char* text);
// Copies at most n characters upper-cased; a NUL follows only when the
// source ended before n characters.
char* upcase_copy(char* destination, const char* source, int n);
// One byte upper-cased the same way.
constexpr char upcase_char(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// The items as a sentence lists them: "a", "a and b", "a, b and c".
std::string spoken_list(const std::vector<std::string>& items);

// Where a fixed-width field's text ends: at its first NUL, else at its
// width; then before the blanks that pad it. Eight bytes at a time, since
// a list or an export reads hundreds of thousands of these short fields.
std::size_t shown_length(const char* bytes, std::size_t width);

// A fixed-width record field's text: cut at a NUL as the screen shows it,
// without the blanks that pad it.
template <std::size_t width>
std::string_view shown_text(const char (&bytes)[width]) {
    if constexpr (width < 8) {
        // Too short for the word-wide search: byte by byte, inline.
        std::size_t length = 0;
        while (length < width && bytes[length] != '\0') ++length;
        while (length > 0 && bytes[length - 1] == ' ') --length;
        return {bytes, length};
    } else {
        return {bytes, shown_length(bytes, width)};
    }
}

}  // namespace harnex
