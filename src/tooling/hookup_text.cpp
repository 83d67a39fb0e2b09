// Writing hookup.txt from the diagrams.
#include "tooling/hookup_text.h"

#include "domain/hookup_tables.h"

namespace harnex {

std::string hookup_text(const std::vector<wiring_diagram>& diagrams) {
    // This line stands before the first ".begin", so find_sections passes over it and no section
    // includes it.
    std::string text =
        "Hookup diagrams, generated from hookup.nets by hookup_gen: edit that file.\r\n";
    for (const wiring_diagram& diagram : diagrams) {
        const std::string key = diagram_key(diagram.number);
        text += ".begin " + key + "\r\n";
        for (const std::string& line : draw_diagram(diagram)) text += line + "\r\n";
        // Must repeat the key of the ".begin" line, or find_sections does not take the section as
        // ended.
        text += "." + key + "\r\n";
    }
    return text;
}

}  // namespace harnex
