/*
 * Checks the conversions between code page 437 bytes, Unicode characters and UTF-8 text in both
 * directions. The upper half is compared with the system's iconv, the control bytes with fixed
 * examples. The round trips then build on the forward table: a byte goes to its character and has
 * to come back unchanged, singly and as a whole string. The last test holds the texts that the way
 * back must refuse, with the exact messages.
 */
#include "util/cp437.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <string>

namespace harnex {
namespace {

// The C library's own code page 437 converter, for the bytes 128 to 255.
TEST(Cp437, UpperHalfAgreesWithTheSystemConverter) {
    // Naming the byte order keeps iconv from writing a byte order mark, so the four bytes of out
    // hold exactly one character.
    iconv_t converter = iconv_open("UTF-32LE", "IBM437");
    if (converter == reinterpret_cast<iconv_t>(-1)) GTEST_SKIP() << "no IBM437 converter";
    for (int byte = 128; byte < 256; ++byte) {
        char in = static_cast<char>(byte);
        unsigned char out[4] = {};
        // iconv moves both pointers and counts both sizes down, so they are set anew for each
        // byte.
        char* in_at = &in;
        char* out_at = reinterpret_cast<char*>(out);
        std::size_t in_left = 1, out_left = sizeof out;
        ASSERT_NE(iconv(converter, &in_at, &in_left, &out_at, &out_left), static_cast<std::size_t>(-1));
        // Put together low byte first, whatever the byte order of the machine: 0x82 gives E9 00 00
        // 00, which is U+00E9. The fourth byte is always 0, as Unicode ends at U+10FFFF.
        char32_t expected = out[0] | out[1] << 8 | out[2] << 16;
        EXPECT_EQ(cp437_to_unicode(static_cast<unsigned char>(byte)), expected) << byte;
    }
    iconv_close(converter);
}

TEST(Cp437, ControlBytesHaveTheirPictures) {
    // Byte 0 shares the blank with byte 32 and cannot be told apart on the way back, so the full
    // round trip below starts at 1.
    EXPECT_EQ(cp437_to_unicode(0), U' ');
    EXPECT_EQ(cp437_to_unicode(1), U'\u263A');
    EXPECT_EQ(cp437_to_unicode(7), U'\u2022');
    EXPECT_EQ(cp437_to_unicode(13), U'\u266A');
    EXPECT_EQ(cp437_to_unicode(27), U'\u2190');
    EXPECT_EQ(cp437_to_unicode(31), U'\u25BC');
    EXPECT_EQ(cp437_to_unicode(127), U'\u2302');
    EXPECT_EQ(cp437_to_unicode('A'), U'A');
}

TEST(Cp437, TypedCharactersMapBackToTheirBytes) {
    for (int byte = 128; byte < 256; ++byte)
        EXPECT_EQ(cp437_upper_from_unicode(cp437_to_unicode(static_cast<unsigned char>(byte))), byte);
    // 0 means that no byte from 128 up has this character; 'A' is in the page, but in the lower
    // half.
    EXPECT_EQ(cp437_upper_from_unicode(U'A'), 0);
    EXPECT_EQ(cp437_upper_from_unicode(U'\u263A'), 0);  // a control picture is not typed
    EXPECT_EQ(cp437_upper_from_unicode(U'\u20AC'), 0);
}

// Every byte but 0 comes back from its character, through UTF-8 too.
TEST(Cp437, EveryByteButZeroComesBackFromItsCharacter) {
    std::string all;
    for (int byte = 1; byte < 256; ++byte) {
        EXPECT_EQ(cp437_from_unicode(cp437_to_unicode(static_cast<unsigned char>(byte))), byte);
        all += static_cast<char>(byte);
    }
    std::string text;
    append_cp437_as_utf8(text, all);
    const result<std::string> back = cp437_from_utf8(text);
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(*back, all);
}

TEST(Cp437, TextComesOutAsUtf8) {
    std::string text;
    // A hex escape takes in every hex digit that follows. "\x82t" ends at the t, but a letter from
    // a to f there would become part of the number.
    append_cp437_as_utf8(text, "Soci\x82t\x82 \x01\x7F\xB3\xFF");
    EXPECT_EQ(text, "Soci\u00E9t\u00E9 \u263A\u2302\u2502\u00A0");
}

TEST(Cp437, Utf8ThatIsNoRecordTextIsRefused) {
    // Control bytes travel as their pictures, so 127 is accepted as U+2302 but not raw. By plain
    // bit arithmetic C0 A0 would be a blank, ED A0 80 U+D800 and F4 90 80 80 U+110000; none of
    // these forms is valid UTF-8.
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"tab\there", "raw control character U+0009"},
        {"\x7F", "raw control character U+007F"},
        {"euro \u20AC", "character U+20AC is not in code page 437"},
        {"\xC3", "not UTF-8"},                  // cut short
        {"\x82", "not UTF-8"},                  // a code page 437 byte, raw
        {"\xC0\xA0", "not UTF-8"},              // overlong
        {"\xED\xA0\x80", "not UTF-8"},          // a surrogate
        {"\xF4\x90\x80\x80", "not UTF-8"},      // beyond U+10FFFF
    };
    for (const auto& c : cases) {
        const result<std::string> bytes = cp437_from_utf8(c.text);
        ASSERT_FALSE(bytes) << c.text;
        EXPECT_EQ(bytes.error(), c.error) << c.text;
    }
}

}  // namespace
}  // namespace harnex
