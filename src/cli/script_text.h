// The records' code page 437 text as the UTF-8 that scripts read.
#pragma once

#include <cstring>
#include <string>
#include <string_view>

namespace harnex {

// Code page 437 text as UTF-8, trailing blanks removed. Control bytes come
// out as their glyphs, so a damaged record cannot break a script's lines.
std::string utf8(std::string_view text);

// A fixed-width record field as UTF-8, cut at a NUL as the screen shows it.
template <std::size_t width>
std::string field(const char (&bytes)[width]) {
    return utf8(std::string_view(bytes, strnlen(bytes, width)));
}

}  // namespace harnex
