// Code page 437 glyphs as their nearest ASCII or line-drawing forms.
#include "platform/glyphs.h"

#include <array>
#include <cctype>

namespace harnex {
namespace {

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
