#include "cli/script_text.h"

#include "platform/spooler.h"

namespace harnex {

std::string utf8(std::string_view text) {
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return utf8_text(text);
}

}  // namespace harnex
