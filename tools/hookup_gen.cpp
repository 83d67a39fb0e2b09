// Generates data/hookup.txt and its index data/hookup.x from the wiring
// source data/hookup.nets. Usage: hookup_gen [repository folder]
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "domain/hookup_drawing.h"
#include "domain/hookup_tables.h"
#include "tooling/whole_files.h"
#include "tooling/hookup_text.h"
#include "tooling/index_builder.h"

// Works in stages, each ending with a message and status 1 on failure: read, parse, check the
// size, build the index, write. Nothing is written until every diagram has passed, so bad wiring
// leaves the existing text and index as they were.
int main(int argc, char** argv) {
    const std::string data = std::string(argc > 1 ? argv[1] : ".") + "/data/";
    const std::optional<std::string> source = harnex::read_whole_file(data + "hookup.nets");
    if (!source) {
        std::cerr << "hookup_gen: cannot read " << data << "hookup.nets\n";
        return 1;
    }
    const harnex::result<std::vector<harnex::wiring_diagram>> diagrams =
        harnex::parse_hookup_nets(*source);
    if (!diagrams) {
        std::cerr << "hookup_gen: hookup.nets " << diagrams.error() << '\n';
        return 1;
    }
    for (const harnex::wiring_diagram& diagram : *diagrams) {
        const std::vector<std::string> lines = harnex::draw_diagram(diagram);
        bool fits = lines.size() <= harnex::diagram_height;
        // Both limits are inclusive: a line of exactly diagram_width characters still fits. One
        // line too long is enough to refuse the whole run.
        for (const std::string& line : lines) fits = fits && line.size() <= harnex::diagram_width;
        if (!fits) {
            std::cerr << "hookup_gen: " << harnex::diagram_key(diagram.number)
                      << " does not fit the screen\n";
            return 1;
        }
    }
    const std::string text = harnex::hookup_text(*diagrams);
    // The index is made from the same string that is written below, so the two files agree.
    const harnex::result<std::vector<harnex::index_entry>> entries = harnex::find_sections(text);
    if (!entries) {
        std::cerr << "hookup_gen: " << entries.error() << '\n';
        return 1;
    }
    // The index is written only once the text has been; a failed first write skips the second.
    if (!harnex::write_whole_file(data + "hookup.txt", text) ||
        !harnex::write_whole_file(data + "hookup.x", harnex::encode_index(*entries))) {
        std::cerr << "hookup_gen: cannot write into " << data << '\n';
        return 1;
    }
    return 0;
}
