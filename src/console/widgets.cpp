// The numbered menu and lines written one under the other.
#include "console/widgets.h"

#include "console/console.h"
#include "console/windows.h"

namespace harnex {
namespace {

// The colour alone marks the bar, so moving it takes two calls: one redraws the old item plain,
// the other the new one reversed.
void draw_item(const char* const* items, int index, int column, int top_row, bool highlighted) {
    win_goto(main_window, top_row + index, column);
    win_puts_attr(main_window, items[index], highlighted ? attr_reverse : attr_normal);
}

// The item that a digit or function key names, or 0 for any other key.
int item_of_key(int key) {
    if (key >= '1' && key <= '9') return key - '0';
    if (key == '0') return 10;
    // Relies on the ten function key codes being consecutive: key_f1 + 2 gives item 3.
    if (key >= key_f1 && key <= key_f10) return key - key_f1 + 1;
    return 0;
}

}  // namespace

// Items are numbered from 1 outside and from 0 inside. current must lie in 1 to count, since Enter
// returns it unchecked if the bar has not moved.
int menu_pick(const char* const* items, int count, int column, int top_row, int current) {
    int highlighted = current - 1;
    for (int i = 0; i < count; ++i) draw_item(items, i, column, top_row, i == highlighted);
    for (;;) {
        int key = con_read_key();
        int item = item_of_key(key);
        if (item != 0) {
            // In a five-item menu, 7 or F7 is ignored and the wait goes on.
            if (item <= count) return item;
            continue;
        }
        switch (key) {
        case key_enter:
            return highlighted + 1;
        case key_esc:
            return -1;
        case key_up:
            // The bar stops at either end instead of wrapping, which keeps the index inside items.
            if (highlighted > 0) {
                draw_item(items, highlighted, column, top_row, false);
                --highlighted;
                draw_item(items, highlighted, column, top_row, true);
            }
            break;
        case key_down:
            if (highlighted < count - 1) {
                draw_item(items, highlighted, column, top_row, false);
                ++highlighted;
                draw_item(items, highlighted, column, top_row, true);
            }
            break;
        default:
            break;
        }
    }
}

void win_puts_lines(int window, const char* const* lines) {
    for (int i = 0; lines[i] != nullptr; ++i) {
        // No line end follows the last text, so later output continues on its line.
        if (i > 0) win_puts(window, "\r\n");
        win_puts(window, lines[i]);
    }
}

}  // namespace harnex
