// The one-line field editor and the prompted answer built on it.
#pragma once

namespace harnex {

// What the editor keeps between two calls; the rest of the program reaches
// it by the names below.
struct editor_state {
    int last_key = 0;
    int help_topic = 0;
    char answer_buffer[80] = {};
};

extern editor_state field_editor;

// The key that ended the last edit_field (3, 10, 13, 27, 30, 31, 208, 209).
inline int& last_key = field_editor.last_key;
// The help topic F1 opens inside edit_field; 0: F1 does nothing.
inline int& help_topic = field_editor.help_topic;
// The answer of prompt_line, and of the help's own questions.
inline char (&answer_buffer)[80] = field_editor.answer_buffer;

// Puts the editor's state back as at start. For tests.
void editor_reset_state();

// Edits the NUL-terminated buffer (room for max_length + 1) in a field that
// begins at the window's cursor.
void edit_field(char* buffer, int max_length, int window);
// Asks until the answer's length is within the bounds; returns answer_buffer.
char* prompt_line(int window, const char* prompt, int min_length, int max_length);

}  // namespace harnex
