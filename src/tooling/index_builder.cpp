// Finds the marked sections of an indexed text file and encodes its index.
#include "tooling/index_builder.h"

#include <utility>

namespace harnex {
namespace {

constexpr std::string_view open_marker = ".begin ";
// The same limit as in the reader, which takes a greater length byte for damage and stops there,
// hiding the entries after it.
constexpr std::size_t longest_key = 19;

// Lower case is refused because show_section turns the wanted key to upper case before comparing,
// so such an entry could never be found.
bool valid_key(std::string_view key) {
    if (key.empty() || key.size() > longest_key) return false;
    for (char c : key)
        if (c <= ' ' || static_cast<unsigned char>(c) > 126 || (c >= 'a' && c <= 'z')) return false;
    return true;
}

std::string_view without_line_end(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    return line;
}

}  // namespace

result<std::vector<index_entry>> find_sections(std::string_view text) {
    std::vector<index_entry> entries;
    auto fail = [](std::string message) { return error_text{std::move(message)}; };
    // Empty means outside a section; valid_key refuses an empty key, so the two states cannot be
    // confused.
    std::string open_key;
    std::size_t position = 0;
    int line_number = 0;
    while (position < text.size()) {
        std::size_t end = text.find('\n', position);
        // One past the line feed, so the line end counts in the offsets; a last line without one
        // ends at the end of the text.
        end = end == std::string_view::npos ? text.size() : end + 1;
        std::string_view line = without_line_end(text.substr(position, end - position));
        ++line_number;
        if (open_key.empty()) {
            if (line.starts_with(open_marker)) {
                std::string_view key = line.substr(open_marker.size());
                if (!valid_key(key))
                    return fail("line " + std::to_string(line_number) + ": bad section key");
                for (const index_entry& entry : entries)
                    if (entry.key == key)
                        return fail("line " + std::to_string(line_number) + ": section " +
                                    std::string(key) + " repeated");
                open_key = key;
                // The offset is that of the next line: a text starting with ".begin G01" and CR LF
                // gives 12.
                entries.push_back({open_key, static_cast<unsigned long>(end)});
            }
        } else if (line.size() > open_key.size() && line[0] == '.' &&
                   line.substr(1, open_key.size()) == open_key) {
            // Only the start of the line is compared, as in hand_section: ".G012" also ends
            // section G01.
            open_key.clear();
        } else if (line.starts_with(open_marker)) {
            return fail("line " + std::to_string(line_number) + ": section " + open_key +
                        " is not ended before the next one begins");
        }
        position = end;
    }
    if (!open_key.empty()) return fail("section " + open_key + " is never ended");
    return entries;
}

std::string encode_index(const std::vector<index_entry>& entries) {
    std::string bytes;
    for (const index_entry& entry : entries) {
        bytes.push_back(static_cast<char>(entry.key.size()));
        bytes += entry.key;
        // Low byte first, as read_entry rebuilds it: 300 is stored as 2C 01 00 00.
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<char>((entry.offset >> shift) & 0xFF));
    }
    return bytes;
}

}  // namespace harnex
