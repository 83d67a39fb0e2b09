// make_index: writes the ".x" index of an indexed text file.
//
//   make_index TEXT [INDEX]
//
// INDEX defaults to TEXT's name up to its first "." with ".x" appended, as
// the program looks for it (data/hookup.txt gives data/hookup.x).
//
// Marking sections in the text: a line
//
//   .begin KEY
//
// opens section KEY (upper case, 1 to 19 characters, no blanks); the section's
// first line is the line after it, and that line's byte offset is what the
// index records. The section ends before the next line that begins with "."
// followed by KEY; write it as a line ".KEY". Any other line beginning with
// "." inside a section is a comment the program skips. Lines outside sections
// are never shown. Keep CR LF line ends: offsets count bytes as they stand.
//
// Each index entry is a length byte, the key, and the offset as four bytes,
// least significant first; entries follow in the order of the text.
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "tooling/whole_files.h"
#include "tooling/index_builder.h"

namespace {

std::string default_index_name(const std::string& text_name) {
    std::size_t slash = text_name.find_last_of('/');
    std::size_t name_start = slash == std::string::npos ? 0 : slash + 1;
    std::size_t dot = text_name.find('.', name_start);
    return text_name.substr(0, dot) + ".x";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::cerr << "usage: make_index TEXT [INDEX]\n";
        return 2;
    }
    std::string text_name = argv[1];
    std::string index_name = argc == 3 ? argv[2] : default_index_name(text_name);

    const std::optional<std::string> text = harnex::read_whole_file(text_name);
    if (!text) {
        std::cerr << "make_index: cannot read " << text_name << "\n";
        return 1;
    }

    const harnex::result<std::vector<harnex::index_entry>> entries = harnex::find_sections(*text);
    if (!entries) {
        std::cerr << "make_index: " << text_name << ": " << entries.error() << "\n";
        return 1;
    }
    if (!harnex::write_whole_file(index_name, harnex::encode_index(*entries))) {
        std::cerr << "make_index: cannot write " << index_name << "\n";
        return 1;
    }
    std::cout << index_name << ": " << entries->size() << " sections\n";
    return 0;
}
