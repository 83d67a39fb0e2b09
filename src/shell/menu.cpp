// The main menu.
#include "shell/menu.h"

#include <array>
#include <string_view>

#include "screens/cable.h"
#include "screens/display.h"
#include "screens/form.h"
#include "console/console.h"
#include "console/windows.h"
#include "shell/blurbs.h"
#include "screens/reference.h"

namespace harnex {
namespace {

constexpr std::array<const char*, 3> main_menu_header = {
    "Harnex V1.03                                                by its authors",
    "Free software from the Harnex project, 2026.",
    nullptr,
};
static_assert(std::string_view(main_menu_header[0]).size() == 74);
static_assert(std::string_view(main_menu_header[0]).find("by its") == 60);
static_assert(std::string_view(main_menu_header[1]).size() == 44);

constexpr std::array<const char*, 10> main_menu_items = {
    "F1     1.  Product Interfaces",
    "F2     2.  Add a New Computer or Peripheral",
    "F3     3.  Cable Design",
    "F4     4.  Asynchronous Null-Modem Cables",
    "F5     5.  RS232 Standard",
    "F6     6.  Centronics Parallel Standard",
    "F7     7.  IBM Parallel Cable",
    "F8     8.  Modular to DB25 adapter",
    "F9     9.  Product Blurbs",
    "ESC        Exit Program",
};

// What each main-menu choice runs; the choice after the last one ends the
// program. The text cursor shows only while the entry form runs.
constexpr std::array<void (*)(), 9> menu_operations = {
    [] { show_device(); },
    [] {
        con_show_cursor();
        enter_device();
        con_hide_cursor();
    },
    [] { design_cable(); },
    [] { show_null_modem_pages(); },
    [] { show_reference_text("rs232.txt", rs232_help.number); },
    [] { show_reference_text("centron.txt", centronics_help.number); },
    [] { show_reference_text("ibmpara.txt", parallel_cable_help.number); },
    [] { show_reference_text("mod2db25.txt", adapter_help.number); },
    [] { show_blurbs(0); },
};

// The item the main menu highlights when it comes back: the last one picked.
struct menu_state {
    int menu_current = 1;
};

menu_state menu;

void draw_item(const char* const* items, int index, int column, int top_row, bool highlighted) {
    win_goto(main_window, top_row + index, column);
    win_puts_attr(main_window, items[index], highlighted ? attr_reverse : attr_normal);
}

// The item that a digit or function key names, or 0 for any other key.
int item_of_key(int key) {
    if (key >= '1' && key <= '9') return key - '0';
    if (key == '0') return 10;
    if (key >= key_f1 && key <= key_f10) return key - key_f1 + 1;
    return 0;
}

}  // namespace

int menu_pick(const char* const* items, int count, int column, int top_row, int current) {
    int highlighted = current - 1;
    for (int i = 0; i < count; ++i) draw_item(items, i, column, top_row, i == highlighted);
    for (;;) {
        int key = con_read_key();
        int item = item_of_key(key);
        if (item != 0) {
            if (item <= count) return item;
            continue;
        }
        switch (key) {
        case key_enter:
            return highlighted + 1;
        case key_esc:
            return -1;
        case key_up:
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
        if (i > 0) win_puts(window, "\r\n");
        win_puts(window, lines[i]);
    }
}

int main_menu() {
    win_putc(main_window, 12);
    win_puts_lines(main_window, main_menu_header.data());
    win_goto(main_window, 4, 30);
    win_puts(main_window, "Main Menu");
    // Esc ends the program, so it need not be remembered (and -1 would be
    // no item to highlight).
    int picked = menu_pick(main_menu_items.data(), 10, 25, 6, menu.menu_current);
    if (picked == -1) return 0;
    menu.menu_current = picked;
    return dispatch_choice(menu.menu_current - 1);
}

void menu_reset_state() { menu = menu_state{}; }

int dispatch_choice(int choice) {
    win_putc(main_window, 12);
    if (choice < 0 || choice >= static_cast<int>(menu_operations.size())) return 0;
    menu_operations[choice]();
    return 1;
}

}  // namespace harnex
