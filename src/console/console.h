// Console access: the 80 x 25 character-cell screen memory, the cursor and
// the keyboard. Everything above this layer writes cells and reads key codes;
// only the backends behind it know how a real terminal (or a test) works.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/backend.h"

namespace harnex {

// Puts the console back as the program finds it: blank screen memory, the
// cursor at the top left and shown, no backend. For tests.
void con_reset_state();

// Installs the backend that all console operations use. The caller keeps
// ownership; passing nullptr detaches it.
void con_set_backend(console_backend* backend);

const screen_state& con_state();
void con_set_attribute(int attribute);

int con_detect_mode();
void con_clear_screen();
void con_set_cursor(int row, int column);
void con_hide_cursor();
void con_show_cursor();
void con_write_cell(int row, int column, int character);
void con_scroll_up(int lines, int top, int left, int bottom, int right);
void con_scroll_down(int lines, int top, int left, int bottom, int right);
void con_bell();
void con_save_area(int offset, std::uint16_t segment, int width, int height, cell* buffer);
void con_restore_area(int offset, std::uint16_t segment, int width, int height,
                      const cell* buffer);
int con_read_key();
int con_poll_key();
// A bounded wait for a key: the key, or 0 when the time ran out.
int con_wait_key(int milliseconds);
std::uint16_t con_clock_seed();

// The screen memory itself, row by row, and the hardware cursor.
std::span<const cell, screen_cells> con_screen_memory();
int con_cursor_row();
int con_cursor_column();
bool con_cursor_visible();


// Ends the program with the status and the message (null: none) by throwing
// fatal_exit.
[[noreturn]] void con_exit(int status, const char* message);

// Restores the terminal and writes the message (if any) to standard output
// on the normal screen; the status for the process to end with.
int con_finish(const fatal_exit& end);

}  // namespace harnex
