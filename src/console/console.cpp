// The screen memory and the console operations over the installed backend.
#include "console/console.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace harnex {
namespace {

std::array<cell, screen_cells> blank_screen() {
    std::array<cell, screen_cells> cells{};
    cells.fill(blank_cell);
    return cells;
}

// Everything the console holds: the screen memory, the video state, the
// hardware cursor and the backend that shows them.
struct console_state {
    std::array<cell, screen_cells> screen_memory = blank_screen();
    screen_state state;
    console_backend* backend = nullptr;
    int cursor_row = 0;
    int cursor_column = 0;
    bool cursor_visible = true;
};

// The single state that all the functions below share.
console_state con;

cell make_cell(int character, int attribute) {
    // The attribute is the high byte and the character the low one: 0x07 and 'A' (0x41) give
    // 0x0741. The masks keep a negative or wide argument out of the other byte.
    return static_cast<cell>((attribute & 0xFF) << 8 | (character & 0xFF));
}

// Rows and columns clipped to the screen, so that no call can touch memory
// outside the 80 x 25 cells whatever its arguments.
struct rectangle {
    // All four edges are inclusive.
    int top, left, bottom, right;
};

// An area wholly off the screen comes out reversed, as rows 30 to 40 become 30 to 24; scroll_area
// returns at once on such a rectangle.
rectangle clip(int top, int left, int bottom, int right) {
    return {std::max(top, 0), std::max(left, 0), std::min(bottom, screen_rows - 1),
            std::min(right, screen_columns - 1)};
}

// Checks nothing itself: the row and columns must already be clipped.
void fill_row(int row, int left, int right, cell value) {
    std::fill(con.screen_memory.begin() + row * screen_columns + left,
              con.screen_memory.begin() + row * screen_columns + right + 1, value);
}

void copy_row(int from_row, int to_row, int left, int right) {
    std::copy(con.screen_memory.begin() + from_row * screen_columns + left,
              con.screen_memory.begin() + from_row * screen_columns + right + 1,
              con.screen_memory.begin() + to_row * screen_columns + left);
}

// Scrolls the rows of the area up or down by the number of lines; the rows
// that come in are blank in the current attribute. 0 lines, or as many as
// the area has, blanks it all.
void scroll_area(int lines, rectangle area, bool up) {
    if (area.top > area.bottom || area.left > area.right) return;
    int height = area.bottom - area.top + 1;
    // With lines equal to the height, no source row falls inside the area, so every row is filled
    // with blanks.
    if (lines <= 0 || lines >= height) lines = height;
    cell blank = make_cell(' ', con.state.attribute);
    // Rows are handled starting from the edge the text moves towards, so each source is read
    // before it is overwritten. Rows 5 to 9 scrolled up by 2: rows 5, 6 and 7 take 7, 8 and 9,
    // then 8 and 9 are blanked.
    for (int step = 0; step < height; ++step) {
        int row = up ? area.top + step : area.bottom - step;
        int source = up ? row + lines : row - lines;
        if (source >= area.top && source <= area.bottom)
            copy_row(source, row, area.left, area.right);
        else
            fill_row(row, area.left, area.right, blank);
    }
}

// Called by the three key functions before they ask for a key, so what was written since the last
// one reaches the backend then. Does nothing without a backend.
void present() {
    if (con.backend != nullptr)
        con.backend->present(con.screen_memory, con.cursor_row, con.cursor_column,
                             con.cursor_visible);
}

// Keys and the clock have no meaning without a backend: reading them
// without one is a programming error.
console_backend& require_backend() {
    // con_exit throws, so the null pointer is never dereferenced below.
    if (con.backend == nullptr) con_exit(3, "console used without a backend\n");
    return *con.backend;
}

bool text_mode() { return con.state.mode < 4 || con.state.mode == mode_monochrome; }

// The area rows of a save or restore, bounded to the screen memory.
template <typename Visit>
void walk_area(int offset, int width, int height, Visit visit) {
    // The offset counts two for each cell: 160 is cell 80, the first of row 1.
    int first = offset / 2;
    for (int row = 0; row < height; ++row) {
        int start = first + row * screen_columns;
        for (int column = 0; column < width; ++column) {
            // Slots are counted for skipped cells too, so a restore with the same arguments puts
            // each cell back where it was. A save leaves the slots of skipped cells unwritten.
            int index = start + column;
            if (index >= 0 && index < screen_cells) visit(index, row * width + column);
        }
    }
}

}  // namespace

// Drops the backend as well, without shutting it down, so one must be set again before keys are
// read.
void con_reset_state() { con = console_state{}; }

// Only the pointer is kept: the caller owns the backend, which must live as long as it is
// installed.
void con_set_backend(console_backend* installed) { con.backend = installed; }

const screen_state& con_state() { return con.state; }
void con_set_attribute(int attribute) {
    // Affects later writes and the blanks that scrolling brings in, not the cells already on the
    // screen.
    con.state.attribute = static_cast<std::uint8_t>(attribute);
}

int con_detect_mode() {
    con.state.mode = static_cast<std::uint8_t>(con.backend != nullptr ? con.backend->video_mode()
                                                                      : mode_colour_text);
    con.state.columns = screen_columns;
    con.state.page = 0;
    // Detection resets the attribute, so one chosen earlier is lost: 0 in the modes that text_mode
    // rejects, attr_normal in the others.
    con.state.attribute =
        (con.state.mode >= 4 && con.state.mode != mode_monochrome) ? 0 : attr_normal;
    return con.state.mode;
}

void con_clear_screen() {
    // 0 lines blanks the whole area, in the current attribute. The width comes from the state, and
    // the cursor stays where it is.
    con_scroll_up(0, 0, 0, screen_rows - 1, con.state.columns - 1);
}

void con_set_cursor(int row, int column) {
    con.cursor_row = std::clamp(row, 0, screen_rows - 1);
    con.cursor_column = std::clamp(column, 0, screen_columns - 1);
}

void con_hide_cursor() {
    if (text_mode()) con.cursor_visible = false;
}

void con_show_cursor() {
    if (text_mode()) con.cursor_visible = true;
}

void con_write_cell(int row, int column, int character) {
    // The cursor moves even when the cell is off the screen: column 80 leaves it at 79 and stores
    // nothing. It stays on the written cell and does not advance.
    con_set_cursor(row, column);
    if (row < 0 || row >= screen_rows || column < 0 || column >= screen_columns) return;
    con.screen_memory[row * screen_columns + column] = make_cell(character, con.state.attribute);
}

void con_scroll_up(int lines, int top, int left, int bottom, int right) {
    scroll_area(lines, clip(top, left, bottom, right), true);
}

void con_scroll_down(int lines, int top, int left, int bottom, int right) {
    scroll_area(lines, clip(top, left, bottom, right), false);
}

void con_bell() {
    if (con.backend != nullptr) con.backend->bell();
}

// Saving also blanks the area, with blank_cell and not the current attribute, so the buffer then
// holds the only copy. It needs room for width * height cells.
void con_save_area(int offset, std::uint16_t, int width, int height, cell* buffer) {
    walk_area(offset, width, height, [&](int index, int slot) {
        buffer[slot] = con.screen_memory[index];
        con.screen_memory[index] = blank_cell;
    });
}

void con_restore_area(int offset, std::uint16_t, int width, int height, const cell* buffer) {
    walk_area(offset, width, height,
              [&](int index, int slot) { con.screen_memory[index] = buffer[slot]; });
}

int con_read_key() {
    present();
    int key = require_backend().read_key();
    // A 0 from the backend is turned into key_other, so callers never get 0 here; con_poll_key
    // passes its result on unchanged.
    return key == 0 ? key_other : key;
}

int con_poll_key() {
    present();
    return require_backend().poll_key();
}

int con_wait_key(int milliseconds) {
    present();
    return require_backend().wait_key(milliseconds);
}

std::uint16_t con_clock_seed() { return require_backend().clock_seed(); }

// A view of the live memory, not a copy: later writes show through it.
std::span<const cell, screen_cells> con_screen_memory() { return con.screen_memory; }
int con_cursor_row() { return con.cursor_row; }
int con_cursor_column() { return con.cursor_column; }
bool con_cursor_visible() { return con.cursor_visible; }

// Throws instead of ending the process, so the stack unwinds up to whoever catches it; con_finish
// then gives the status. A null message becomes an empty one.
void con_exit(int status, const char* message) {
    throw fatal_exit{status, message != nullptr ? message : ""};
}

int con_finish(const fatal_exit& end) {
    // The backend is shut down first, so the message is printed only after it has finished with
    // the screen.
    if (con.backend != nullptr) con.backend->shutdown();
    if (!end.message.empty()) {
        std::FILE* stream = end.to_standard_error ? stderr : stdout;
        std::fputs(end.message.c_str(), stream);
        std::fflush(stream);
    }
    return end.status;
}

}  // namespace harnex
