// Turning what a terminal sends into key codes, apart from the terminal
// itself: the table of escape sequences and a decoder that is fed bytes with
// their arrival times, so that the Esc-or-Alt decision can be tested with a
// made-up clock.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace harnex {

// The bytes a terminal sends for one key and the key code they stand for.
struct key_binding {
    std::string sequence;
    int code;
};

// The escape sequences of the named keys: first those of the terminal's own
// description (capability gives the terminfo string of a name such as
// "kLFT5", or nullptr when the description lacks it), then the usual
// xterm, VT220, rxvt and console sequences that do not clash with them.
// Only sequences that begin with Esc are taken: single control bytes keep
// their ASCII meaning.
std::vector<key_binding> terminal_key_bindings(
    const std::function<const char*(const char*)>& capability);

// Whether a key code stands for a character typed as text: printable ASCII,
// and the letters, signs and symbols of code page 437's upper half (128 to
// 175 and 224 to 254). Its shades, box-drawing and block characters (176 to
// 223) are not text, and their bytes 200 to 219 are the codes of named keys;
// 255 is any other key.
constexpr bool is_typed_character(int key) {
    return (key >= 32 && key <= 126) || (key >= 128 && key <= 175) || (key >= 224 && key <= 254);
}

class key_decoder {
public:
    // How long an Esc waits for the rest of a sequence before it counts as
    // the Esc key on its own.
    static constexpr std::int64_t escape_timeout_ms = 50;

    // utf8: the terminal sends UTF-8; otherwise each byte above 127 is a
    // Latin-1 character. A character typed as text that code page 437 has
    // is its byte there (é is 130); any other non-ASCII input is 255.
    key_decoder(std::vector<key_binding> bindings, bool utf8);

    // One byte from the terminal, arriving at the given time.
    void push(unsigned char byte, std::int64_t now_ms);

    // The next whole key at the given time, or 0 when nothing is waiting or
    // the bytes so far may still be the start of a longer sequence.
    int next(std::int64_t now_ms);

    // Milliseconds until next() can decide about the bytes it holds, or -1
    // when it holds none.
    std::int64_t wait_ms(std::int64_t now_ms) const;

private:
    int decode_escape(bool timed_out);
    int decode_utf8(bool timed_out);
    int take(std::size_t count, int code);

    std::vector<key_binding> bindings_;
    bool utf8_;
    std::string pending_;
    std::int64_t last_arrival_ = 0;
};

}  // namespace harnex
