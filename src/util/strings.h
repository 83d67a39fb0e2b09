// String helpers on NUL-terminated 8-bit strings. Upper-casing touches only
// the letters a to z; a blank is the space character only.
#pragma once

namespace harnex {

char* upcase_in_place(char* text);
// Removes leading and trailing blanks; the rest moves to the buffer's start.
char* trim_blanks(char* text);
// Copies at most n characters upper-cased; a NUL follows only when the
// source ended before n characters.
char* upcase_copy(char* destination, const char* source, int n);
// One byte upper-cased the same way.
constexpr char upcase_char(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

}  // namespace harnex
