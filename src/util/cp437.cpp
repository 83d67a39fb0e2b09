#include "util/cp437.h"

#include <algorithm>
#include <cstdio>

namespace harnex {
namespace {

// Bytes 0 to 31: the PC shows pictures for the control bytes.
constexpr std::array<char16_t, 32> control_glyphs = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  //   ☺ ☻ ♥ ♦ ♣ ♠ •
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // ◘ ○ ◙ ♂ ♀ ♪ ♫ ☼
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // ► ◄ ↕ ‼ ¶ § ▬ ↨
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // ↑ ↓ → ← ∟ ↔ ▲ ▼
};

constexpr char16_t house_glyph = 0x2302;  // byte 127: ⌂

// Bytes 128 to 255.
constexpr std::array<char16_t, 128> upper_glyphs = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // Ç ü é â ä à å ç
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // ê ë è ï î ì Ä Å
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // É æ Æ ô ö ò û ù
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // ÿ Ö Ü ¢ £ ¥ ₧ ƒ
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // á í ó ú ñ Ñ ª º
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // ¿ ⌐ ¬ ½ ¼ ¡ « »
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // ░ ▒ ▓ │ ┤ ╡ ╢ ╖
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // ╕ ╣ ║ ╗ ╝ ╜ ╛ ┐
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // └ ┴ ┬ ├ ─ ┼ ╞ ╟
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // ╚ ╔ ╩ ╦ ╠ ═ ╬ ╧
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // ╨ ╤ ╥ ╙ ╘ ╒ ╓ ╫
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // ╪ ┘ ┌ █ ▄ ▌ ▐ ▀
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // α ß Γ π Σ σ µ τ
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // Φ Θ Ω δ ∞ φ ε ∩
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // ≡ ± ≥ ≤ ⌠ ⌡ ÷ ≈
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // ° ∙ · √ ⁿ ² ■ nbsp
};

constexpr char32_t glyph_of(unsigned char byte) {
    if (byte < 32) return control_glyphs[byte];
    if (byte == 127) return house_glyph;
    if (byte > 127) return upper_glyphs[byte - 128];
    return byte;
}

constexpr utf8_glyph encoded(char32_t c) {
    if (c < 0x80) return {{static_cast<char>(c), 0, 0}, 1};
    if (c < 0x800)
        return {{static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F)), 0}, 2};
    return {{static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
             static_cast<char>(0x80 | (c & 0x3F))},
            3};
}

constexpr std::array<utf8_glyph, 256> utf8_table = [] {
    std::array<utf8_glyph, 256> table{};
    for (int byte = 0; byte < 256; ++byte)
        table[static_cast<std::size_t>(byte)] = encoded(glyph_of(static_cast<unsigned char>(byte)));
    return table;
}();

// One UTF-8 character at the start of the text: the character and its
// length, or a length of 0 when the bytes are not UTF-8 (an overlong form,
// a surrogate, beyond U+10FFFF, a missing or stray continuation byte).
struct decoded {
    char32_t character;
    std::size_t length;
};

decoded decode_one(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char first = byte(0);
    if (first < 0x80) return {first, 1};
    std::size_t length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 0;
    if (length == 0 || first > 0xF4 || text.size() < length) return {0, 0};
    char32_t c = first & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return {0, 0};
        c = c << 6 | (byte(i) & 0x3F);
    }
    constexpr char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < least[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return {0, 0};
    return {c, length};
}

std::string code_point(char32_t c) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
    return text;
}

}  // namespace

char32_t cp437_to_unicode(unsigned char byte) { return glyph_of(byte); }

unsigned char cp437_upper_from_unicode(char32_t character) {
    auto found = std::find(upper_glyphs.begin(), upper_glyphs.end(), character);
    if (found == upper_glyphs.end()) return 0;
    return static_cast<unsigned char>(128 + (found - upper_glyphs.begin()));
}

unsigned char cp437_from_unicode(char32_t character) {
    if (character >= 0x20 && character < 0x7F) return static_cast<unsigned char>(character);
    if (character == house_glyph) return 127;
    auto control = std::find(control_glyphs.begin() + 1, control_glyphs.end(), character);
    if (control != control_glyphs.end())
        return static_cast<unsigned char>(control - control_glyphs.begin());
    return cp437_upper_from_unicode(character);
}

const utf8_glyph& cp437_utf8(unsigned char byte) { return utf8_table[byte]; }

bool is_printable_ascii(std::string_view text) {
    // No early exit, so that the compiler can check many bytes at once.
    bool other = false;
    for (const char c : text) other |= static_cast<unsigned char>(static_cast<unsigned char>(c) - 0x20) >= 0x5F;
    return !other;
}

void append_cp437_as_utf8(std::string& out, std::string_view text) {
    // Runs of printable ASCII, which is most of the text, go in one append.
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x20 && byte < 0x7F) continue;
        out.append(text.data() + start, i - start);
        out += utf8_table[byte].text();
        start = i + 1;
    }
    out.append(text.data() + start, text.size() - start);
}

result<std::string_view> cp437_from_utf8(std::string_view text, std::string& buffer) {
    if (is_printable_ascii(text)) return text;
    buffer.clear();
    while (!text.empty()) {
        const decoded one = decode_one(text);
        if (one.length == 0) return error_text{"not UTF-8"};
        if (one.character < 0x20 || one.character == 0x7F)
            return error_text{"raw control character " + code_point(one.character)};
        const unsigned char byte = cp437_from_unicode(one.character);
        if (byte == 0)
            return error_text{"character " + code_point(one.character) + " is not in code page 437"};
        buffer += static_cast<char>(byte);
        text.remove_prefix(one.length);
    }
    return std::string_view(buffer);
}

result<std::string> cp437_from_utf8(std::string_view text) {
    std::string buffer;
    const result<std::string_view> bytes = cp437_from_utf8(text, buffer);
    if (!bytes) return error_text{bytes.error()};
    return std::string(*bytes);
}

}  // namespace harnex
