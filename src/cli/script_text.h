// The records' code page 437 text as the UTF-8 that scripts read.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "util/cp437.h"

namespace harnex {

// Code page 437 text as UTF-8, trailing blanks removed. Control bytes come
// out as their glyphs, so a damaged record cannot break a script's lines.
std::string utf8(std::string_view text);

// Where a fixed-width field's text ends: at its first NUL, else at its
// width; then before the blanks that pad it. Eight bytes at a time, since
// a list prints hundreds of thousands of these short fields.
std::size_t shown_length(const char* bytes, std::size_t width);

// A fixed-width record field's text: cut at a NUL as the screen shows it,
// without the blanks that pad it.
template <std::size_t width>
std::string_view shown_text(const char (&bytes)[width]) {
    return {bytes, shown_length(bytes, width)};
}

// A fixed-width record field as UTF-8.
template <std::size_t width>
std::string field(const char (&bytes)[width]) {
    std::string out;
    append_cp437_as_utf8(out, shown_text(bytes));
    return out;
}

// The same, appended.
template <std::size_t width>
void append_field(std::string& out, const char (&bytes)[width]) {
    append_cp437_as_utf8(out, shown_text(bytes));
}

}  // namespace harnex
