// The main menu.
#include "shell/menu.h"

#include <array>
#include <string_view>

#include "screens/cable.h"
#include "screens/display.h"
#include "screens/form.h"
#include "console/console.h"
#include "console/widgets.h"
#include "console/windows.h"
#include "screens/blurbs.h"
#include "screens/reference.h"

namespace harnex {
namespace {

// Draws the main menu, waits for a pick and runs the matching operation. One table holds each
// choice's line and its function; the lines go to the picker, which answers with a number from 1,
// and the dispatcher takes that number less one as the index into the same table. The last pick is
// kept between rounds, and the caller repeats the round until the result is 0.
constexpr std::array<const char*, 3> main_menu_header = {
    "Harnex V1.03                                                by its authors",
    "Free software from the Harnex project, 2026.",
    nullptr,
};
// These checks pin the header's layout at compile time, so a changed text must come with changed
// numbers here.
static_assert(std::string_view(main_menu_header[0]).size() == 74);
static_assert(std::string_view(main_menu_header[0]).find("by its") == 60);
static_assert(std::string_view(main_menu_header[1]).size() == 44);

// One main-menu choice: its line and what it runs. The choice that ends the
// program runs nothing. The text cursor shows only while the entry form runs.
struct menu_choice {
    const char* item;
    void (*run)();
};

// Order matters: an entry's position plus one is the number its key yields, so moving an entry
// without renumbering its line would run the wrong operation.
constexpr std::array main_menu_choices{
    menu_choice{"F1     1.  Product Interfaces", [] { show_device(); }},
    menu_choice{"F2     2.  Add a New Computer or Peripheral",
                [] {
                    con_show_cursor();
                    enter_device();
                    con_hide_cursor();
                }},
    menu_choice{"F3     3.  Cable Design", [] { design_cable(); }},
    menu_choice{"F4     4.  Asynchronous Null-Modem Cables", [] { show_null_modem_pages(); }},
    menu_choice{"F5     5.  RS232 Standard",
                [] { show_reference_text("rs232.txt", rs232_help.number); }},
    menu_choice{"F6     6.  Centronics Parallel Standard",
                [] { show_reference_text("centron.txt", centronics_help.number); }},
    menu_choice{"F7     7.  IBM Parallel Cable",
                [] { show_reference_text("ibmpara.txt", parallel_cable_help.number); }},
    menu_choice{"F8     8.  Modular to DB25 adapter",
                [] { show_reference_text("mod2db25.txt", adapter_help.number); }},
    menu_choice{"F9     9.  Product Blurbs", [] { show_blurbs(0); }},
    menu_choice{"ESC        Exit Program", nullptr},
};

// The choices' lines, as the numbered menu takes them.
constexpr auto main_menu_items = [] {
    std::array<const char*, main_menu_choices.size()> items{};
    for (std::size_t i = 0; i < items.size(); ++i) items[i] = main_menu_choices[i].item;
    return items;
}();

// The item the main menu highlights when it comes back: the last one picked.
struct menu_state {
    int menu_current = 1;
};

menu_state menu;

}  // namespace

int main_menu() {
    win_putc(main_window, 12);
    win_puts_lines(main_window, main_menu_header.data());
    win_goto(main_window, 4, 30);
    win_puts(main_window, "Main Menu");
    // Esc ends the program, so it need not be remembered (and -1 would be
    // no item to highlight).
    int picked = menu_pick(main_menu_items.data(), static_cast<int>(main_menu_items.size()), 25, 6,
                           menu.menu_current);
    if (picked == -1) return 0;
    // Stored before the operation runs, so the next round highlights this choice.
    menu.menu_current = picked;
    return dispatch_choice(menu.menu_current - 1);
}

void menu_reset_state() { menu = menu_state{}; }

int dispatch_choice(int choice) {
    win_putc(main_window, 12);
    // Checked while still signed, since a negative choice would turn into a huge index in the cast
    // below.
    if (choice < 0 || choice >= static_cast<int>(main_menu_choices.size())) return 0;
    const auto run = main_menu_choices[static_cast<std::size_t>(choice)].run;
    // Picking item 10 arrives here as index 9, whose null function yields the 0 that ends the
    // caller's loop.
    if (run == nullptr) return 0;
    run();
    return 1;
}

}  // namespace harnex
