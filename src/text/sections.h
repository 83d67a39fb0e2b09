// Indexed text sections: finds a section of a text file through its ".x"
// index and hands its lines, one at a time, to a line handler.
#pragma once

namespace harnex {

// Receives one line: at most 83 characters followed by "\r\n" and a NUL.
using line_handler = void (*)(const char* line);

// 1 when the key was found in the index (its section has been handed over,
// even if empty), otherwise 0. The key may be given in any case.
int show_section(const char* text_file_name, const char* key, line_handler handler);

// The line handler for a section that fills the main window: each line as
// it comes, at the cursor.
void write_to_main_window(const char* line);

}  // namespace harnex
