// Writing hookup.txt from the diagrams.
#include "tooling/hookup_text.h"

#include <cstdio>

namespace harnex {

std::string hookup_text(const std::vector<wiring_diagram>& diagrams) {
    std::string text =
        "Hookup diagrams, generated from hookup.nets by hookup_gen: edit that file.\r\n";
    for (const wiring_diagram& diagram : diagrams) {
        char key[8];
        std::snprintf(key, sizeof key, "G%02d", diagram.number);
        text += std::string(".begin ") + key + "\r\n";
        for (const std::string& line : draw_diagram(diagram)) text += line + "\r\n";
        text += std::string(".") + key + "\r\n";
    }
    return text;
}

}  // namespace harnex
