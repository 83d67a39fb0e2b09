// The display and input interface between the console and what is behind
// it: the cells of the 80 x 25 screen, the key codes, and the backend that
// shows the cells and reads the keys (a real terminal, or a test's).
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace harnex {

// The end of the program from inside it. Only main ends the process: the
// code below it throws this, and main hands it to con_finish.
struct fatal_exit {
    int status;
    std::string message;  // written once the terminal is back
    bool to_standard_error = false;  // else to standard output
};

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
// (platform/terminal.h) and the headless test backend (headless/headless.h)
// implement it.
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

}  // namespace harnex
