// Reference documents: the null-modem pages, sections NM01 to NM04 of
// nullmodm.txt turned like a ring, and the plain reference texts.
#include "screens/reference.h"

#include <cstdio>

#include "console/console.h"
#include "console/windows.h"
#include "text/help.h"
#include "text/sections.h"
#include "text/text_file.h"

namespace harnex {
namespace {

// Modulus of the page ring; each page below this count needs its own NM section in nullmodm.txt.
constexpr int null_modem_pages = 4;

}  // namespace

int show_null_modem_pages() {
    int page = 0;
    for (;;) {
        win_putc(main_window, 12);
        char key[16];
        // Pages count from 0 but sections from 1, so page 0 asks for NM01 and page 3 for NM04.
        std::snprintf(key, sizeof key, "NM%02d", page + 1);
        show_section("nullmodm.txt", key, write_to_main_window);
        switch (con_read_key()) {
        case key_esc:
            return 0;
        case key_backspace:
        case key_left:
        case key_up:
            // Adding the count first keeps the remainder from going negative: page 0 gives (0 + 4
            // - 1) % 4 = 3, where -1 % 4 would stay -1.
            page = (page + null_modem_pages - 1) % null_modem_pages;
            break;
        case key_f1:
            // The page number stays the same, so the next pass redraws this page after the help.
            show_help(null_modem_help.number);
            break;
        default:
            page = (page + 1) % null_modem_pages;
            break;
        }
    }
}

void show_reference_text(const char* file_name, int help_topic) {
    int window = win_open(0, 0, 24, 79, border_none);
    show_text_file(file_name, window, 0);
    while (con_read_key() == key_f1) show_help(help_topic);
    win_close(window);
}

}  // namespace harnex
