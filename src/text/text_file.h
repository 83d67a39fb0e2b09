// Writes a plain text file into a window, line by line, as it stands.
#pragma once

namespace harnex {

// Each line begins at the given column of the window's current row. 0 when
// the file cannot be opened (a message is written instead), else 1.
int show_text_file(const char* file_name, int window, int column);

}  // namespace harnex
