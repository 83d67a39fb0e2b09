// F1 help screens.
#include "shell/help.h"

#include <array>

#include "entry/entry_help.h"
#include "screen/console.h"
#include "screen/windows.h"
#include "text/text_file.h"

namespace harnex {
namespace {

// The help file of topics 2 to 9; topic 1 has a screen of its own.
constexpr std::array<const char*, 10> help_files = {
    nullptr,       nullptr,        "select.hlp",  "design.hlp",   "nullmodm.hlp",
    "rs232.hlp",   "centron.hlp",  "ibmpara.hlp", "mod2db25.hlp", "product.hlp",
};

}  // namespace

int show_help(int topic) {
    if (!win_slot_free()) {
        con_bell();
        return 0;
    }
    int window = win_open(0, 0, 24, 79, border_none);
    if (topic == 1) {
        show_entry_help(window);
    } else if (topic >= 2 && topic <= 9) {
        show_text_file(help_files[topic], window, 0);
        con_read_key();
    }
    win_close(window);
    return 0;
}

}  // namespace harnex
