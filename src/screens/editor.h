// The one-line field editor and the prompted answer built on it.
#pragma once

namespace harnex {

// The key that ended the last edit_field (3, 10, 13, 27, 30, 31, 208, 209).
extern int last_key;
// The help topic F1 opens inside edit_field; 0: F1 does nothing.
extern int help_topic;
extern char answer_buffer[80];

// Edits the NUL-terminated buffer (room for max_length + 1) in a field that
// begins at the window's cursor.
void edit_field(char* buffer, int max_length, int window);
// Asks until the answer's length is within the bounds; returns answer_buffer.
char* prompt_line(int window, const char* prompt, int min_length, int max_length);

}  // namespace harnex
