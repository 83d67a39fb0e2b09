// Code page 437 glyphs as Unicode characters and as their nearest ASCII or
// line-drawing forms.
#include "platform/glyphs.h"

#include <algorithm>
#include <array>
#include <cctype>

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

// The ASCII forms, sixteen bytes a line. Below each line, 'L' marks the
// characters that are letters of the line-drawing set: 'q' '-', 'x' '|',
// 'l' 'k' 'm' 'j' the corners, 't' 'u' 'v' 'w' the tees, 'n' the cross,
// '0' a block, 'a' 'h' shades, '`' a diamond, '~' a bullet, '+' ',' '-' '.'
// the arrows right, left, up and down, 'f' degree, 'g' plus-minus, 'y' 'z'
// less and greater or equal, '{' pi, '}' pound sign.
constexpr std::string_view control_ascii = " oOv`++~#o#mfdd*+,|!PS-|-.+,m--.";
constexpr std::string_view control_lines = "    L  L        LL      LLLLL LL";
constexpr char house_ascii = '^';
constexpr std::string_view upper_ascii =
    "CueaaaaceeeiiiAA"
    "EaAooouuyOUc}YPf"
    "aiounNao?--//!<>"
    "haaxuuukkuxkjjjk"
    "mvwtqnttmlvwtqnv"
    "vwwmmllnnjl00000"
    "aBG{EsutOOOd8oen"
    "=gzy()/~f~.vn2~ ";
constexpr std::string_view upper_lines =
    "                "
    "            L   "
    "                "
    "LLLLLLLLLLLLLLLL"
    "LLLLLLLLLLLLLLLL"
    "LLLLLLLLLLLLLLLL"
    "   L            "
    " LLL    LL    L ";
static_assert(control_ascii.size() == 32 && control_lines.size() == 32);
static_assert(upper_ascii.size() == 128 && upper_lines.size() == 128);

}  // namespace

char32_t cp437_to_unicode(unsigned char byte) {
    if (byte < 32) return control_glyphs[byte];
    if (byte == 127) return house_glyph;
    if (byte > 127) return upper_glyphs[byte - 128];
    return byte;
}

unsigned char cp437_upper_from_unicode(char32_t character) {
    auto found = std::find(upper_glyphs.begin(), upper_glyphs.end(), character);
    if (found == upper_glyphs.end()) return 0;
    return static_cast<unsigned char>(128 + (found - upper_glyphs.begin()));
}

ascii_glyph cp437_to_ascii(unsigned char byte) {
    if (byte < 32) return {control_ascii[byte], control_lines[byte] == 'L'};
    if (byte == 127) return {house_ascii, false};
    if (byte > 127) return {upper_ascii[byte - 128], upper_lines[byte - 128] == 'L'};
    return {static_cast<char>(byte), false};
}

bool codeset_is_utf8(std::string_view codeset) {
    std::string_view wanted = "utf8";
    auto letters = wanted.begin();
    for (char c : codeset) {
        if (c == '-' || c == '_') continue;
        if (letters == wanted.end() || std::tolower(static_cast<unsigned char>(c)) != *letters)
            return false;
        ++letters;
    }
    return letters == wanted.end();
}

}  // namespace harnex
