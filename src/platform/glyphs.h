// How the character bytes of the screen memory look on a terminal: each byte
// is a code page 437 glyph, shown as its Unicode character where the locale
// is UTF-8 and as the nearest ASCII or line-drawing character elsewhere.
#pragma once

#include <string_view>

#include "util/cp437.h"  // the Unicode characters of the bytes

namespace harnex {

// A glyph for a terminal without Unicode: a printable ASCII character, or,
// when line_drawing is set, the letter of the terminal's alternate (VT100
// line-drawing) character set, such as 'q' for a horizontal line.
struct ascii_glyph {
    char character;
    bool line_drawing;
};
ascii_glyph cp437_to_ascii(unsigned char byte);

// Whether the locale's character set (nl_langinfo(CODESET)) is UTF-8.
bool codeset_is_utf8(std::string_view codeset);

}  // namespace harnex
