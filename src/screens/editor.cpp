// The one-line field editor and the prompted answer built on it.
#include "screens/editor.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "console/console.h"
#include "platform/keys.h"
#include "console/windows.h"
#include "text/help.h"

namespace harnex {

editor_state field_editor;

void editor_reset_state() { field_editor = editor_state{}; }

namespace {

// The field being edited: where it starts in the window, its text and the
// cursor's position in it.
struct field_state {
    int window;
    int row, column;  // the field's first cell, window coordinates
    char* text;
    int max_length;
    int length;
    int cursor = 0;

    void place_cursor() const { win_goto(window, row, column + cursor); }
};

// Moves the text behind the cursor one place left, on the screen and in the
// buffer, and frees the cell the last character held.
void delete_at_cursor(field_state& field) {
    field.place_cursor();
    for (int i = field.cursor; i < field.length - 1; ++i) {
        field.text[i] = field.text[i + 1];
        win_putc(field.window, field.text[i]);
    }
    win_putc(field.window, '_');
    --field.length;
    field.place_cursor();
}

// Opens the caller's help topic. The help's own questions share
// answer_buffer, so the text being edited is kept aside meanwhile.
void open_help(field_state& field) {
    std::string kept(field.text, static_cast<std::size_t>(field.length));
    show_help(help_topic);
    std::memcpy(field.text, kept.data(), kept.size());
    field.place_cursor();
}

bool finishing_key(int key) {
    switch (key) {
    case key_ctrl_c:
    case key_line_feed:
    case key_enter:
    case key_esc:
    case key_up:
    case key_down:
    case key_ctrl_right:
    case key_ctrl_left:
        return true;
    default:
        return false;
    }
}

}  // namespace

void edit_field(char* buffer, int max_length, int window) {
    max_length = std::max(max_length, 0);
    field_state field{window,
                      win_cursor_row(window),
                      win_cursor_col(window),
                      buffer,
                      max_length,
                      static_cast<int>(strnlen(buffer, static_cast<std::size_t>(max_length)))};

    for (int i = 0; i < max_length; ++i) win_putc(window, i < field.length ? buffer[i] : '_');
    field.place_cursor();

    for (;;) {
        last_key = con_read_key();
        int key = last_key;
        if (finishing_key(key)) break;
        if (key == key_right) {
            if (field.cursor >= field.length) {
                last_key = key_ctrl_right;
                break;
            }
            ++field.cursor;
            field.place_cursor();
        } else if (key == key_left) {
            if (field.cursor <= 0) {
                last_key = key_ctrl_left;
                break;
            }
            --field.cursor;
            field.place_cursor();
        } else if (key == key_backspace || key == 127) {
            if (field.cursor > 0) {
                --field.cursor;
                field.place_cursor();
            }
            if (field.length > 0) delete_at_cursor(field);
        } else if (key == key_delete) {
            if (field.cursor < field.length) delete_at_cursor(field);
        } else if (key == key_f1) {
            if (help_topic != 0) open_help(field);
        } else if (field.cursor == max_length) {
            win_putc(window, 7);
        } else if (is_typed_character(key)) {
            win_putc(window, key);
            buffer[field.cursor++] = static_cast<char>(key);
            field.length = std::max(field.length, field.cursor);
        } else if (key == key_other) {
            // A typed character that the code page lacks, or an unknown key.
            win_putc(window, 7);
        }
    }

    buffer[field.length] = '\0';
    field.cursor = field.length;
    field.place_cursor();
    for (int i = field.length; i < max_length; ++i) win_putc(window, ' ');
}

char* prompt_line(int window, const char* prompt, int min_length, int max_length) {
    max_length = std::clamp(max_length, 0, static_cast<int>(sizeof answer_buffer) - 1);
    std::memset(answer_buffer, 0, sizeof answer_buffer);
    for (;;) {
        win_puts(window, prompt);
        edit_field(answer_buffer, max_length, window);
        win_puts(window, "\r\n");
        int length = static_cast<int>(std::strlen(answer_buffer));
        if (length < min_length)
            win_printf(window, "That is too short.  It must be at least %d letters long.\r\n",
                       min_length);
        else if (length > max_length)
            win_printf(window, "That is too long.  It can only be %d letters long.\r\n",
                       max_length);
        else
            return answer_buffer;
    }
}

}  // namespace harnex
