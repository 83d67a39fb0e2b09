// Console access: the 80 x 25 character-cell screen memory, the cursor and
// the keyboard. Everything above this layer writes cells and reads key codes;
// only the backends behind it know how a real terminal (or a test) works.
#pragma once

#include <cstdint>
#include <span>

namespace harnex {

using cell = std::uint16_t;  // character byte low, attribute byte high

inline constexpr int screen_rows = 25;
inline constexpr int screen_columns = 80;
inline constexpr int screen_cells = screen_rows * screen_columns;
inline constexpr cell blank_cell = 0x0720;
inline constexpr int attr_normal = 7;
inline constexpr int attr_reverse = 112;

inline constexpr int mode_colour_text = 3;
inline constexpr int mode_monochrome = 7;

// Key codes returned by con_read_key besides plain ASCII bytes.
enum key : int {
    key_ctrl_c = 3,
    key_backspace = 8,
    key_tab = 9,
    key_line_feed = 10,
    key_enter = 13,
    key_esc = 27,
    key_right = 28,
    key_left = 29,
    key_up = 30,
    key_down = 31,
    key_home = 200,
    key_end = 201,
    key_page_up = 202,
    key_page_down = 203,
    key_ctrl_home = 204,
    key_ctrl_end = 205,
    key_insert = 206,
    key_delete = 207,
    key_ctrl_right = 208,
    key_ctrl_left = 209,
    key_f1 = 210,
    key_f10 = 219,
    key_other = 255,
};

struct screen_state {
    std::uint16_t columns = 80;
    std::uint16_t rows = 25;
    std::uint8_t mode = mode_colour_text;
    std::uint8_t page = 0;
    std::uint8_t attribute = attr_normal;
};

// Where the cells go and where the keys come from. The terminal backend
// (terminal.h) and the headless test backend (headless.h) implement it.
class console_backend {
public:
    virtual ~console_backend() = default;
    // The video mode to report: colour text (3) or monochrome (7).
    virtual int video_mode() = 0;
    // Show the screen memory and the cursor; called before every key wait.
    virtual void present(std::span<const cell, screen_cells> cells, int cursor_row,
                         int cursor_column, bool cursor_visible) = 0;
    // Wait for a key and return its key_code (never 0).
    virtual int read_key() = 0;
    // A key if one is waiting, else 0 at once.
    virtual int poll_key() = 0;
    // Wait at most the given time for a key; 0 when none came.
    virtual int wait_key(int milliseconds) = 0;
    virtual void bell() = 0;
    // Seconds and hundredths of the time of day.
    virtual std::uint16_t clock_seed() = 0;
    // Give the terminal back (idempotent).
    virtual void shutdown() = 0;
};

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

// Restores the terminal, writes the message (if any) to standard output on
// the normal screen and ends the process with the status.
[[noreturn]] void con_exit(int status, const char* message);

}  // namespace harnex
