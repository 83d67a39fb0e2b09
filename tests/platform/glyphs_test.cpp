#include "platform/glyphs.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <clocale>
#include <cwchar>
#include <set>
#include <string>
#include <string_view>

namespace harnex {
namespace {

// The C library's own code page 437 converter, for the bytes 128 to 255.
TEST(Glyphs, UpperHalfAgreesWithTheSystemConverter) {
    iconv_t converter = iconv_open("UTF-32LE", "IBM437");
    if (converter == reinterpret_cast<iconv_t>(-1)) GTEST_SKIP() << "no IBM437 converter";
    for (int byte = 128; byte < 256; ++byte) {
        char in = static_cast<char>(byte);
        unsigned char out[4] = {};
        char* in_at = &in;
        char* out_at = reinterpret_cast<char*>(out);
        std::size_t in_left = 1, out_left = sizeof out;
        ASSERT_NE(iconv(converter, &in_at, &in_left, &out_at, &out_left), static_cast<std::size_t>(-1));
        char32_t expected = out[0] | out[1] << 8 | out[2] << 16;
        EXPECT_EQ(cp437_to_unicode(static_cast<unsigned char>(byte)), expected) << byte;
    }
    iconv_close(converter);
}

TEST(Glyphs, ControlBytesHaveTheirPictures) {
    EXPECT_EQ(cp437_to_unicode(0), U' ');
    EXPECT_EQ(cp437_to_unicode(1), U'\u263A');
    EXPECT_EQ(cp437_to_unicode(7), U'\u2022');
    EXPECT_EQ(cp437_to_unicode(13), U'\u266A');
    EXPECT_EQ(cp437_to_unicode(27), U'\u2190');
    EXPECT_EQ(cp437_to_unicode(31), U'\u25BC');
    EXPECT_EQ(cp437_to_unicode(127), U'\u2302');
    EXPECT_EQ(cp437_to_unicode('A'), U'A');
}

// Every glyph takes exactly one column, or a row would shift.
TEST(Glyphs, EveryGlyphIsOneColumnWide) {
    if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) GTEST_SKIP() << "no C.UTF-8 locale";
    std::set<char32_t> seen;
    for (int byte = 0; byte < 256; ++byte) {
        char32_t glyph = cp437_to_unicode(static_cast<unsigned char>(byte));
        EXPECT_EQ(wcwidth(static_cast<wchar_t>(glyph)), 1) << byte;
        if (byte != 0) {
            EXPECT_TRUE(seen.insert(glyph).second) << "twice: " << byte;
        }
    }
    std::setlocale(LC_CTYPE, "C");
}

TEST(Glyphs, TypedCharactersMapBackToTheirBytes) {
    for (int byte = 128; byte < 256; ++byte)
        EXPECT_EQ(cp437_upper_from_unicode(cp437_to_unicode(static_cast<unsigned char>(byte))), byte);
    EXPECT_EQ(cp437_upper_from_unicode(U'A'), 0);
    EXPECT_EQ(cp437_upper_from_unicode(U'\u263A'), 0);  // a control picture is not typed
    EXPECT_EQ(cp437_upper_from_unicode(U'\u20AC'), 0);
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
    EXPECT_FALSE(cp437_to_ascii('q').line_drawing);
    EXPECT_EQ(cp437_to_ascii(0x82).character, 'e');
}

TEST(Glyphs, Utf8Codesets) {
    EXPECT_TRUE(codeset_is_utf8("UTF-8"));
    EXPECT_TRUE(codeset_is_utf8("utf8"));
    EXPECT_FALSE(codeset_is_utf8("ANSI_X3.4-1968"));
    EXPECT_FALSE(codeset_is_utf8("ISO-8859-1"));
    EXPECT_FALSE(codeset_is_utf8("UTF-16"));
}

}  // namespace
}  // namespace harnex
