// The records' code page 437 text as the UTF-8 that scripts read.
#pragma once

#include <string>
#include <string_view>

#include "util/cp437.h"
#include "util/strings.h"

namespace harnex {

// Code page 437 text as UTF-8, trailing blanks removed. Control bytes come
// out as their glyphs, so a damaged record cannot break a script's lines.
std::string utf8(std::string_view text);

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
