/*
 * Checks the conversion of code page 437 bytes to Unicode and to ASCII forms, and the test of a
 * codeset name for UTF-8. Both conversions are walked over all 256 byte values, then chosen bytes
 * are held to exact results.
 */
#include "platform/glyphs.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cwchar>
#include <set>
#include <string>
#include <string_view>

namespace harnex {
namespace {

// Every glyph takes exactly one column, or a row would shift.
TEST(Glyphs, EveryGlyphIsOneColumnWide) {
    // wcwidth answers by the LC_CTYPE locale and gives -1 for most non-ASCII characters in the "C"
    // locale, so the check means something only under a UTF-8 one.
    if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) GTEST_SKIP() << "no C.UTF-8 locale";
    std::set<char32_t> seen;
    for (int byte = 0; byte < 256; ++byte) {
        char32_t glyph = cp437_to_unicode(static_cast<unsigned char>(byte));
        EXPECT_EQ(wcwidth(static_cast<wchar_t>(glyph)), 1) << byte;
        // Byte 0 is left out, so it may share its glyph with another byte.
        if (byte != 0) {
            EXPECT_TRUE(seen.insert(glyph).second) << "twice: " << byte;
        }
    }
    // The locale belongs to the whole process; later tests get back the "C" a program starts with.
    std::setlocale(LC_CTYPE, "C");
}

TEST(Glyphs, AsciiFormsArePrintableAndLinesUseTheLineDrawingSet) {
    const std::string_view line_letters = "+,-.0`afghjklmnqtuvwxyz{|}~";
    for (int byte = 0; byte < 256; ++byte) {
        ascii_glyph glyph = cp437_to_ascii(static_cast<unsigned char>(byte));
        EXPECT_TRUE(glyph.character >= 0x20 && glyph.character <= 0x7E) << byte;
        if (glyph.line_drawing) {
            EXPECT_NE(line_letters.find(glyph.character), std::string_view::npos) << byte;
        }
    }
    // Single and double frames both draw with the line set: corners in
    // their places, lines the right way round.
    struct {
        unsigned char byte;
        char letter;
    } frames[] = {{0xDA, 'l'}, {0xBF, 'k'}, {0xC0, 'm'}, {0xD9, 'j'}, {0xC4, 'q'}, {0xB3, 'x'},
                  {0xC9, 'l'}, {0xBB, 'k'}, {0xC8, 'm'}, {0xBC, 'j'}, {0xCD, 'q'}, {0xBA, 'x'},
                  {0xC3, 't'}, {0xB4, 'u'}, {0xC1, 'v'}, {0xC2, 'w'}, {0xC5, 'n'}};
    for (auto frame : frames) {
        ascii_glyph glyph = cp437_to_ascii(frame.byte);
        EXPECT_TRUE(glyph.line_drawing) << int{frame.byte};
        EXPECT_EQ(glyph.character, frame.letter) << int{frame.byte};
    }
    EXPECT_EQ(cp437_to_ascii('A').character, 'A');
    // With the flag, 'q' means a horizontal line, as for 0xC4 above; the typed letter must come
    // without it.
    EXPECT_FALSE(cp437_to_ascii('q').line_drawing);
    EXPECT_EQ(cp437_to_ascii(0x82).character, 'e');
}

TEST(Glyphs, Utf8Codesets) {
    EXPECT_TRUE(codeset_is_utf8("UTF-8"));
    EXPECT_TRUE(codeset_is_utf8("utf8"));
    EXPECT_FALSE(codeset_is_utf8("ANSI_X3.4-1968"));
    EXPECT_FALSE(codeset_is_utf8("ISO-8859-1"));
    // Shows that a name beginning with UTF is not enough.
    EXPECT_FALSE(codeset_is_utf8("UTF-16"));
}

}  // namespace
}  // namespace harnex
