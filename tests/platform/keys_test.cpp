/*
 * Checks how the bytes of a terminal become key codes. A key_decoder is made from key bindings and
 * a UTF-8 flag, takes bytes through push with a time in milliseconds, and gives keys through next,
 * which returns 0 while it has none to give. Time is an argument, so the tests pass the escape
 * timeout without sleeping. The decode helpers push everything at time 0 and read at the timeout;
 * the tests of split input call push and next themselves.
 */
#include "platform/keys.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "console/console.h"

namespace harnex {
namespace {

constexpr std::int64_t later = key_decoder::escape_timeout_ms;

// A terminal description that names only the given capabilities.
std::vector<key_binding> bindings_of(const std::map<std::string, const char*>& description) {
    // nullptr stands for a capability the terminal lacks. With an empty map the decoder has just
    // its built-in sequences to go by.
    return terminal_key_bindings([&](const char* name) -> const char* {
        auto found = description.find(name);
        return found == description.end() ? nullptr : found->second;
    });
}

// Feeds the bytes at time 0 and collects the keys, also those that need
// the escape timeout to pass.
std::vector<int> decode(key_decoder& decoder, const std::string& bytes) {
    // Through unsigned char, 0xC3 goes in as 195 also where char is signed and would hold -61.
    for (char byte : bytes) decoder.push(static_cast<unsigned char>(byte), 0);
    std::vector<int> keys;
    // A key of value 0 would end this loop early and hide the keys after it, which is why a NUL
    // byte has to decode to key_other.
    for (int key; (key = decoder.next(later)) != 0;) keys.push_back(key);
    return keys;
}

// A new decoder for each call, so no case sees bytes left by the one before.
std::vector<int> decode(const std::string& bytes, bool utf8 = true) {
    key_decoder decoder(bindings_of({}), utf8);
    return decode(decoder, bytes);
}

TEST(KeyDecoder, TheUsualSequencesGiveTheNamedKeys) {
    struct {
        const char* bytes;
        int key;
    } cases[] = {
        {"\x1b[A", key_up},          {"\x1bOB", key_down},        {"\x1b[C", key_right},
        {"\x1bOD", key_left},        {"\x1b[1~", key_home},       {"\x1bOH", key_home},
        {"\x1b[F", key_end},         {"\x1b[8~", key_end},        {"\x1b[5~", key_page_up},
        {"\x1b[6~", key_page_down},  {"\x1b[2~", key_insert},     {"\x1b[3~", key_delete},
        {"\x1b[1;5H", key_ctrl_home}, {"\x1b[1;5F", key_ctrl_end}, {"\x1b[1;5C", key_ctrl_right},
        {"\x1b[1;5D", key_ctrl_left}, {"\x1bOd", key_ctrl_left},  {"\x1bOP", key_f1},
        {"\x1b[11~", key_f1},        {"\x1b[[E", key_f1 + 4},     {"\x1b[17~", key_f1 + 5},
        {"\x1b[21~", key_f10},
    };
    // The whole list is compared, so a sequence that gave its key and then stray characters fails
    // too. The message starts at the second byte to leave out the escape.
    for (const auto& c : cases) EXPECT_EQ(decode(c.bytes), std::vector<int>{c.key}) << &c.bytes[1];
}

// Carriage return and line feed stay two different keys, and Ctrl+C passes as its own value 3. The
// NUL case gives its length, as a string made from the bare literal would stop before the zero
// byte.
TEST(KeyDecoder, PlainBytes) {
    EXPECT_EQ(decode("\r\n\t\x03"), (std::vector<int>{key_enter, key_line_feed, key_tab, 3}));
    // Backspace whichever byte the terminal sends; never a 0 key.
    EXPECT_EQ(decode(std::string("\x7f\x08\0", 3)),
              (std::vector<int>{key_backspace, key_backspace, key_other}));
    EXPECT_EQ(decode("aZ~"), (std::vector<int>{'a', 'Z', '~'}));
}

// The usual meaning of "\x1b[1~" is Home, but this description claims it for End and wins.
// "\x1b[4~", which the description does not mention, still gives End.
TEST(KeyDecoder, TheTerminalsOwnSequencesComeFirst) {
    key_decoder decoder(bindings_of({{"kend", "\x1b[1~"}, {"kf1", "\x1b[25~"}, {"kbs", "\x08"}}),
                        true);
    EXPECT_EQ(decode(decoder, "\x1b[1~\x1b[25~\x1b[4~\x08"),
              (std::vector<int>{key_end, key_f1, key_end, key_backspace}));
}

TEST(KeyDecoder, EscapeAloneWaitsForTheTimeout) {
    key_decoder decoder(bindings_of({}), true);
    // -1 means that nothing is pending, so there is no timeout to wait for.
    EXPECT_EQ(decoder.wait_ms(0), -1);
    decoder.push(0x1b, 100);
    EXPECT_EQ(decoder.next(100 + later - 1), 0);
    // The byte came at 100, so at 110 ten milliseconds of the timeout are used up. One millisecond
    // before the end there is still no key; at the exact end there is.
    EXPECT_EQ(decoder.wait_ms(110), later - 10);
    EXPECT_EQ(decoder.next(100 + later), key_esc);
    EXPECT_EQ(decoder.next(1000), 0);
}

TEST(KeyDecoder, ASequenceSplitWithinTheTimeoutIsOneKey) {
    key_decoder decoder(bindings_of({}), true);
    decoder.push(0x1b, 0);
    decoder.push('[', 10);
    // Escape and '[' could still be Alt+[ or the start of a sequence, so no key is given and both
    // bytes are kept.
    EXPECT_EQ(decoder.next(40), 0);
    decoder.push('1', 40);
    decoder.push(';', 80);
    decoder.push('5', 120);
    decoder.push('D', 160);
    // A complete sequence gives its key at the time of its last byte, with no timeout to wait out.
    EXPECT_EQ(decoder.next(160), key_ctrl_left);
    EXPECT_EQ(decoder.next(1000), 0);
}

TEST(KeyDecoder, EscapeThenALaterKeyIsTwoKeys) {
    key_decoder decoder(bindings_of({}), true);
    decoder.push(0x1b, 0);
    EXPECT_EQ(decoder.next(later), key_esc);
    // The escape was used up when its key was given; otherwise this 'x' would make Alt+x out of
    // the pair.
    decoder.push('x', later + 5);
    EXPECT_EQ(decoder.next(later + 5), 'x');
}

// An unknown sequence is swallowed up to its final byte, so its tail is not taken for typing:
// "\x1b[23~a" gives key_other and 'a', without '[', '2', '3' or '~' between them.
TEST(KeyDecoder, AltAndUnknownSequencesAreOneOtherKeyWithNothingLeftOver) {
    struct {
        const char* bytes;
        std::vector<int> keys;
    } cases[] = {
        {"\x1bx", {key_other}},                 // Alt+x
        {"\x1b\xc3\xa9", {key_other}},          // Alt+é in UTF-8
        {"\x1b[", {key_other}},                 // Alt+[ on its own
        {"\x1bO", {key_other}},                 // Alt+O on its own
        {"\x1b[1;2P", {key_other}},             // Shift+F1
        {"\x1b[23~a", {key_other, 'a'}},        // F11
        {"\x1b\x1b[A", {key_other}},            // Alt+Up
        {"\x1b\x1b", {key_esc, key_esc}},       // Esc twice
        {"\x1b[\x1b", {key_other, key_esc}},    // Alt+[ then Esc
    };
    for (const auto& c : cases) EXPECT_EQ(decode(c.bytes), c.keys) << &c.bytes[1];
}

// Text comes as the code page 437 byte: C3 A9 is é and gives 0x82. The literal in the "broken"
// case is split because "\xc3a" would read as one longer hex escape.
TEST(KeyDecoder, NonAsciiInput) {
    struct {
        const char* what;
        const char* bytes;
        bool utf8;
        std::vector<int> keys;
    } cases[] = {
        // Characters of code page 437 give its byte.
        {"e acute, u umlaut", "\xc3\xa9\xc3\xbc", true, {0x82, 0x81}},
        {"n tilde, pound, sharp s", "\xc3\xb1\xc2\xa3\xc3\x9f", true, {0xA4, 0x9C, 0xE1}},
        {"capital E acute, omega, micro", "\xc3\x89\xce\xa9\xc2\xb5", true, {0x90, 0xEA, 0xE6}},
        {"inverted question mark, one half", "\xc2\xbf\xc2\xbd", true, {0xA8, 0xAB}},
        {"small n superscript, black square", "\xe2\x81\xbf\xe2\x96\xa0", true, {0xFC, 0xFE}},
        // Shades, box-drawing and block characters are no text (200 to
        // 219 would be named keys: double corner End, full block F10), nor
        // is the no-break space, byte 255.
        {"double corner, full block", "\xe2\x95\x94\xe2\x96\x88", true, {key_other, key_other}},
        {"light shade, lower half block", "\xe2\x96\x91\xe2\x96\x80", true, {key_other, key_other}},
        {"horizontal line, no-break space", "\xe2\x94\x80\xc2\xa0", true, {key_other, key_other}},
        // Characters that code page 437 lacks are one 255 each.
        {"euro, emoji", "\xe2\x82\xac\xf0\x9f\x98\x80", true, {key_other, key_other}},
        {"C1 control", "\xc2\x85", true, {key_other}},
        // A broken or cut-off character is one 255.
        {"broken", "\xc3" "a", true, {key_other, 'a'}},
        {"cut off", "\xe2\x95", true, {key_other}},
        {"stray continuation byte", "\xa9", true, {key_other}},
        // Without UTF-8 each upper byte is a Latin-1 character.
        {"Latin-1 letters", "Caf\xe9 M\xfcller", false,
         {'C', 'a', 'f', 0x82, ' ', 'M', 0x81, 'l', 'l', 'e', 'r'}},
        {"Latin-1 pound, capital E acute", "\xa3\xc9", false, {0x9C, 0x90}},
        {"Latin-1 without code page 437", "\xa4\xd7\xa0", false, {key_other, key_other, key_other}},
        {"Latin-1 C1 controls", "\x80\x9f", false, {key_other, key_other}},
        {"UTF-8 read as Latin-1", "\xc3\xa9", false, {key_other, key_other}},
    };
    for (const auto& c : cases) EXPECT_EQ(decode(c.bytes, c.utf8), c.keys) << c.what;
}

// 0xC3 opens a two-byte character, so it is held back like an escape. The second byte completes it
// and the key comes at once.
TEST(KeyDecoder, ACharacterSplitWithinTheTimeoutIsWaitedFor) {
    key_decoder decoder(bindings_of({}), true);
    decoder.push(0xc3, 0);
    EXPECT_EQ(decoder.next(10), 0);
    decoder.push(0xa9, 10);
    EXPECT_EQ(decoder.next(10), 0x82);
}

}  // namespace
}  // namespace harnex
