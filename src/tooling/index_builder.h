// Builds the ".x" index of an indexed text file.
//
// How a section is marked in the text: a line ".begin KEY" opens section KEY
// (KEY in upper case, 1 to 19 characters); the section's first line is the
// line after it, and that line's byte offset goes into the index. The
// section ends before the next line that begins with "." followed by KEY
// (the reader's end-marker rule), conventionally a line ".KEY". Lines
// outside sections are never shown. Offsets count bytes from the start of
// the file, CR LF line ends included.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "util/result.h"

namespace harnex {

struct index_entry {
    std::string key;
    unsigned long offset;
};

// The sections that the text marks, in file order. Fails on a key that is
// empty, too long, not upper case, repeated, or a section that is never
// ended.
result<std::vector<index_entry>> find_sections(std::string_view text);

// The index file's bytes: per entry a length byte, the key, and the offset as
// four bytes, least significant first.
std::string encode_index(const std::vector<index_entry>& entries);

}  // namespace harnex
