// How the character bytes of the screen memory look on a terminal: each byte
// is a code page 437 glyph, shown as its Unicode character where the locale
// is UTF-8 and as the nearest ASCII or line-drawing character elsewhere.
#pragma once

#include <string_view>

namespace harnex {

// The Unicode character of a code page 437 byte; the control bytes 1 to 31
// and 127 have their picture glyphs (smileys, arrows, the house), 0 is a
// space.
char32_t cp437_to_unicode(unsigned char byte);

// The code page 437 byte (128 to 255) that shows a Unicode character, or 0
// when the upper half of the code page has none.
unsigned char cp437_upper_from_unicode(char32_t character);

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
