/*
 * Turns code page 437 text into UTF-8 after cutting the spaces at its end.
 */
#include "cli/script_text.h"

#include "util/cp437.h"

namespace harnex {

std::string utf8(std::string_view text) {
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    std::string out;
    append_cp437_as_utf8(out, text);
    return out;
}

}  // namespace harnex
