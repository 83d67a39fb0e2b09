// Code page 437, the 8-bit character set of the records and the screen
// memory, and Unicode: each byte as the character the screen shows for it,
// and the text of the records as UTF-8 and back.
#pragma once

#include <array>
#include <cstring>
#include <string>
#include <string_view>

#include "util/result.h"

namespace harnex {

// The Unicode character of a code page 437 byte; the control bytes 1 to 31
// and 127 have their picture glyphs (smileys, arrows, the house), 0 is a
// space.
char32_t cp437_to_unicode(unsigned char byte);

// The code page 437 byte (128 to 255) that shows a Unicode character, or 0
// when the upper half of the code page has none.
unsigned char cp437_upper_from_unicode(char32_t character);

// The byte (1 to 255) that shows a Unicode character: printable ASCII as
// itself, a control picture as its control byte, the rest as the upper
// half has it; 0 when code page 437 has no byte for it.
unsigned char cp437_from_unicode(char32_t character);

// The UTF-8 bytes of one code page 437 byte, from a table built at
// compile time.
struct utf8_glyph {
    std::array<char, 3> bytes;
    unsigned char size;
    std::string_view text() const { return {bytes.data(), size}; }
};
const utf8_glyph& cp437_utf8(unsigned char byte);

// Whether every byte is printable ASCII, which is the same text in code
// page 437 and in UTF-8.
bool is_printable_ascii(std::string_view text);

// Code page 437 text as UTF-8, appended to the string.
void append_cp437_as_utf8(std::string& out, std::string_view text);
// The same written at the pointer, which moves past it; the buffer holds
// three bytes for each byte of the text. A long text of printable ASCII,
// as most are, goes in one copy, a short one byte by byte; inline, for the
// short fields of hundreds of thousands of records.
inline char* put_cp437_as_utf8(char* at, std::string_view text) {
    if (text.size() >= 16 && is_printable_ascii(text)) {
        std::memcpy(at, text.data(), text.size());
        return at + text.size();
    }
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F) {
            *at++ = c;
        } else {
            const utf8_glyph& glyph = cp437_utf8(byte);
            std::memcpy(at, glyph.bytes.data(), glyph.size);
            at += glyph.size;
        }
    }
    return at;
}

// UTF-8 text as code page 437 bytes. Fails, saying why, on bytes that are
// not UTF-8, on a control character (its picture is taken, the raw control
// byte is not) and on a character that the code page lacks.
result<std::string> cp437_from_utf8(std::string_view text);
// The same into a buffer that the caller keeps for the next text: the bytes
// are the text itself when it is all printable ASCII, else the buffer's.
result<std::string_view> cp437_from_utf8(std::string_view text, std::string& buffer);

}  // namespace harnex
