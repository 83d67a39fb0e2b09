// The window table over the console's screen memory.
#include "console/windows.h"

#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "console/console.h"
#include "console/memory.h"

namespace harnex {
namespace {

// Keeps a fixed table of screen rectangles and turns text aimed at one of them into cell writes
// and scrolls on the console. win_init has to run before win_open, which ends the program while
// the screen segment is still 0. Opening saves the cells under the window and its border, and
// closing puts them back and returns to the window that was current before. Text goes through
// win_putc or win_put_glyphs, which move the cursor stored in the slot by the same helpers. The
// hardware cursor then goes to the current window, which need not be the one written to.
struct free_deleter {
    void operator()(cell* block) const { std::free(block); }
};

// win_open takes only free slots. A defined slot comes from win_define and holds no saved cells;
// an open one owns the cells it covers.
enum class slot_state { free, defined, open };

struct window_slot {
    int top = 0, left = 0, bottom = 0, right = 0;
    int border = 0;
    int cursor_row = 0, cursor_column = 0;
    // Index of the window that was current when this one opened; win_close makes it current again.
    int previous = 0;
    slot_state state = slot_state::free;
    // The cells under the outer area, border included. The block comes from malloc, hence the
    // deleter that calls std::free.
    std::unique_ptr<cell[], free_deleter> saved;
};

struct outer_area {
    int top, left, width, height;
};

constexpr std::array<std::array<unsigned char, 6>, 2> border_chars = {{
    {0xDA, 0xBF, 0xC4, 0xC0, 0xD9, 0xB3},  // single line
    {0xC9, 0xBB, 0xCD, 0xC8, 0xBC, 0xBA},  // double line
}};

// The window layer: the table of windows, the current one, and the segment
// of the screen memory, which stays 0 until win_init.
struct window_state {
    std::array<window_slot, window_slots> window_table;
    int current_window = 0;
    std::uint16_t screen_segment = 0;
};

window_state windows;

// The inner rectangle, grown by one cell on each side when there is a border. Rows 5 to 9 and
// columns 10 to 30 with a border give top 4, left 9, width 31 - 9 + 1 = 23 and height 10 - 4 + 1 =
// 7.
outer_area outer_of(const window_slot& slot) {
    int grow = slot.border != border_none ? 1 : 0;
    int top = slot.top - grow, left = slot.left - grow;
    return {top, left, slot.right + grow - left + 1, slot.bottom + grow - top + 1};
}

// Byte offset in screen memory: a row is 80 cells of 2 bytes. Row 4, column 9 gives 640 + 18 =
// 658.
int area_offset(const outer_area& area) { return 160 * area.top + 2 * area.left; }

void place_hardware_cursor() {
    const window_slot& current = windows.window_table[windows.current_window];
    con_set_cursor(current.cursor_row, current.cursor_column);
}

// Writes just outside the inner rectangle, so the covered cells must be saved first. Any style
// other than border_double gets the single line.
void draw_border(const window_slot& slot) {
    const auto& chars = border_chars[slot.border == border_double ? 1 : 0];
    con_write_cell(slot.top - 1, slot.left - 1, chars[0]);
    con_write_cell(slot.bottom + 1, slot.left - 1, chars[3]);
    for (int column = slot.left; column <= slot.right; ++column) {
        con_write_cell(slot.top - 1, column, chars[2]);
        con_write_cell(slot.bottom + 1, column, chars[2]);
    }
    con_write_cell(slot.top - 1, slot.right + 1, chars[1]);
    con_write_cell(slot.bottom + 1, slot.right + 1, chars[4]);
    for (int row = slot.top; row <= slot.bottom; ++row) {
        con_write_cell(row, slot.left - 1, chars[5]);
        con_write_cell(row, slot.right + 1, chars[5]);
    }
}

// On the bottom row the text moves up and the cursor row stays; the column is left alone in both
// cases.
void line_feed(window_slot& slot) {
    if (slot.cursor_row == slot.bottom)
        con_scroll_up(1, slot.top, slot.left, slot.bottom, slot.right);
    else
        ++slot.cursor_row;
}

void new_line(window_slot& slot) {
    slot.cursor_column = slot.left;
    line_feed(slot);
}

// At the left edge this steps to the end of the row above; at the top left it stays and just
// blanks that cell.
void back_space(window_slot& slot) {
    if (slot.cursor_column == slot.left) {
        if (slot.cursor_row > slot.top) {
            slot.cursor_column = slot.right;
            --slot.cursor_row;
        }
    } else {
        --slot.cursor_column;
    }
    con_write_cell(slot.cursor_row, slot.cursor_column, ' ');
}

void tab(window_slot& slot) {
    // Tab stops count from the screen's left edge, not the window's: from column 10 the next stop
    // is 18 & ~7 = 16. A stop on or past the right edge starts a new line instead.
    slot.cursor_column = (slot.cursor_column + 8) & ~7;
    if (slot.cursor_column >= slot.right) new_line(slot);
}

// Wraps as soon as the last column is filled, so a character put in the bottom right cell scrolls
// the window at once.
void put_glyph(window_slot& slot, int character) {
    con_write_cell(slot.cursor_row, slot.cursor_column, character);
    if (slot.cursor_column == slot.right)
        new_line(slot);
    else
        ++slot.cursor_column;
}

}  // namespace

void win_reset_state() { windows = window_state{}; }

void win_init() {
    for (window_slot& slot : windows.window_table) slot = window_slot{};
    int mode = con_detect_mode();
    con_clear_screen();
    windows.screen_segment = mode == mode_monochrome ? 0xB000 : 0xB800;
    // This takes slot 0 out of the free ones, so win_open can hand out just 1 to 4.
    win_define(main_window, 0, 0, screen_rows - 1, screen_columns - 1);
    windows.current_window = main_window;
}

// Sets the rectangle without drawing or changing the current window. Saved cells of an earlier use
// are dropped, not put back on the screen.
void win_define(int window, int top, int left, int bottom, int right) {
    window_slot& slot = windows.window_table[window];
    slot.saved.reset();
    slot.state = slot_state::defined;
    slot.top = top;
    slot.left = left;
    slot.bottom = bottom;
    slot.right = right;
    slot.border = 255;
    slot.cursor_row = top;
    slot.cursor_column = left;
}

// The hardware cursor does not follow until the next call that places it.
void win_select(int window) { windows.current_window = window; }
int win_current() { return windows.current_window; }

bool win_slot_free() {
    for (const window_slot& slot : windows.window_table)
        if (slot.state == slot_state::free) return true;
    return false;
}

int win_open(int top, int left, int bottom, int right, int style) {
    if (windows.screen_segment == 0) con_exit(3, "The window routines aren't intialized, idiot!\n");
    int id = 0;
    while (id < window_slots && windows.window_table[id].state != slot_state::free) ++id;
    if (id == window_slots) con_exit(2, "unable to open window\n");

    window_slot& slot = windows.window_table[id];
    slot.top = top;
    slot.left = left;
    slot.bottom = bottom;
    slot.right = right;
    slot.border = style;
    outer_area area = outer_of(slot);
    std::size_t cells = static_cast<std::size_t>(area.width) * area.height;
    slot.saved.reset(static_cast<cell*>(alloc_or_exit(cells * sizeof(cell))));
    // The save must come before draw_border, or closing would bring the border back.
    con_save_area(area_offset(area), windows.screen_segment, area.width, area.height,
                  slot.saved.get());
    if (style != border_none) draw_border(slot);
    // Marked open only now: if the allocation ends the program by throwing, the slot is still
    // free.
    slot.state = slot_state::open;
    slot.cursor_row = top;
    slot.cursor_column = left;
    slot.previous = windows.current_window;
    windows.current_window = id;
    return id;
}

// Expects a window from win_open, closed newest first, because the saved cells overwrite whatever
// is on that area now.
int win_close(int window) {
    window_slot& slot = windows.window_table[window];
    windows.current_window = slot.previous;
    outer_area area = outer_of(slot);
    con_restore_area(area_offset(area), windows.screen_segment, area.width, area.height,
                     slot.saved.get());
    slot.saved.reset();
    slot.state = slot_state::free;
    place_hardware_cursor();
    return 0;
}

// Row and column count from 0 at the window's top left. A target past the bottom or right edge
// leaves the stored cursor as it was.
void win_goto(int window, int row, int column) {
    window_slot& slot = windows.window_table[window];
    if (slot.top + row <= slot.bottom && slot.left + column <= slot.right) {
        slot.cursor_row = slot.top + row;
        slot.cursor_column = slot.left + column;
    }
    place_hardware_cursor();
}

void win_putc(int window, int character) {
    window_slot& slot = windows.window_table[window];
    switch (character & 0xFF) {
    case 0:
        break;
    case 7:
        con_bell();
        break;
    case 8:
        back_space(slot);
        break;
    case 9:
        tab(slot);
        break;
    case 10:
        // A line feed keeps the column, so texts need "\r\n" to begin at the left edge.
        line_feed(slot);
        break;
    case 12:
        con_scroll_up(0, slot.top, slot.left, slot.bottom, slot.right);
        slot.cursor_row = slot.top;
        slot.cursor_column = slot.left;
        break;
    case 13:
        slot.cursor_column = slot.left;
        break;
    default:
        put_glyph(slot, character & 0xFF);
        break;
    }
    place_hardware_cursor();
}

void win_puts(int window, const char* text) {
    for (; *text != '\0'; ++text) win_putc(window, static_cast<unsigned char>(*text));
}

void win_puts_attr(int window, const char* text, int attribute) {
    // The attribute belongs to the whole console, so it is put back after the text.
    int kept = con_state().attribute;
    con_set_attribute(attribute);
    win_puts(window, text);
    con_set_attribute(kept);
}

void win_put_glyphs(int window, std::string_view text) {
    window_slot& slot = windows.window_table[window];
    // put_glyph does not mask its argument, so without the cast a byte above 127 would be negative
    // where char is signed.
    for (char byte : text) put_glyph(slot, static_cast<unsigned char>(byte));
    place_hardware_cursor();
}

void win_put_glyphs_attr(int window, std::string_view text, int attribute) {
    int kept = con_state().attribute;
    con_set_attribute(attribute);
    win_put_glyphs(window, text);
    con_set_attribute(kept);
}

void win_printf(int window, const char* format, ...) {
    char buffer[128];
    va_list arguments;
    va_start(arguments, format);
    // At most 127 characters and the terminator fit; the rest is dropped.
    std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    win_puts(window, buffer);
}

void win_scroll_up(int window, int lines) {
    const window_slot& slot = windows.window_table[window];
    con_scroll_up(lines, slot.top, slot.left, slot.bottom, slot.right);
}

void win_scroll_down(int window, int lines) {
    const window_slot& slot = windows.window_table[window];
    con_scroll_down(lines, slot.top, slot.left, slot.bottom, slot.right);
}

// Relative to the window's top, as win_goto takes it.
int win_cursor_row(int window) {
    return windows.window_table[window].cursor_row - windows.window_table[window].top;
}

int win_cursor_col(int window) {
    return windows.window_table[window].cursor_column - windows.window_table[window].left;
}

std::uint16_t win_screen_segment() { return windows.screen_segment; }


}  // namespace harnex
