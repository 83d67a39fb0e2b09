// Text windows: rectangles on the 80 x 25 screen that save what they cover,
// each with its own cursor, wrapping and scrolling text written into it.
// Window 0 is the whole screen; at most four more are open at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace harnex {

inline constexpr int window_slots = 5;
inline constexpr int main_window = 0;

enum border_style : int { border_none = 0, border_single = 1, border_double = 2 };

void win_init();
// Puts the layer back as before win_init: every slot free, the screen
// segment 0. For tests.
void win_reset_state();
void win_define(int window, int top, int left, int bottom, int right);
void win_select(int window);
int win_current();
// Opens a window on the inner area and makes it current. Ends the program
// when the layer is not initialised or no slot is free.
int win_open(int top, int left, int bottom, int right, int style);
// True when a further win_open would find a free slot.
bool win_slot_free();
int win_close(int window);
void win_goto(int window, int row, int column);
void win_putc(int window, int character);
void win_puts(int window, const char* text);
void win_puts_attr(int window, const char* text, int attribute);
// Every byte of the text as the glyph it shows, control bytes included (no
// line ends, no bell, no clearing), wrapping and scrolling as printing
// characters do: for text read from records, which a damaged file may fill
// with any bytes.
void win_put_glyphs(int window, std::string_view text);
void win_put_glyphs_attr(int window, std::string_view text, int attribute);
// printf-style output through a 128-byte buffer; longer results are cut.
void win_printf(int window, const char* format, ...) __attribute__((format(printf, 2, 3)));
void win_scroll_up(int window, int lines);
void win_scroll_down(int window, int lines);
int win_cursor_row(int window);
int win_cursor_col(int window);

// The segment of the text screen memory, 0 until win_init.
std::uint16_t win_screen_segment();

}  // namespace harnex
