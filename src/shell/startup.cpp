// Start-up: the screen, the title, the database, then the main menu.
#include "shell/startup.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "storage/database.h"
#include "console/console.h"
#include "console/windows.h"
#include "screens/blurbs.h"
#include "shell/help_topics.h"
#include "console/widgets.h"
#include "shell/menu.h"

namespace harnex {
namespace {

constexpr std::array<const char*, 20> title_lines = {
    "",
    "",
    "",
    "",
    "                            Serial Interface Toolkit",
    "                           Harnex  Cable Designer 1.03",
    "                                 by its authors",
    "",
    "                    Free software from the Harnex project, 2026.",
    "",
    "",
    "",
    "",
    "  Help with devices, cables and updates is available from:",
    "",
    "  the Harnex project",
    "  its source repository, where the README tells how to build it",
    "  the project's issue tracker, for questions and device reports",
    "  and your dealer, who can check a cable against this program",
    nullptr,
};

// A fixed wait of about three seconds on the title screen, ended by a key.
constexpr int title_wait_milliseconds = 3000;

constexpr const char* no_blurbs = "The blurb file is not present.  Please consult your dealer.\r\n";
constexpr const char* no_database_first = "The data file does not seem to be present.  Please contact your\r\n";
constexpr const char* no_database_second = "dealer.\r\n";

// Why the data file could not be opened: the old lines when it is missing,
// else what is wrong with it (a read-only file system, no permission, not
// a regular file), so that the user can put it right.
std::string database_failure_text() {
    const file_error failure = db_open_failure();
    if (!failure.not_regular() && failure.error == ENOENT)
        return std::string(no_database_first) + no_database_second;
    const std::string cause = failure.not_regular() ? "not a regular file" : std::strerror(failure.error);
    return "The data file " + db_file_name() + " cannot be opened for reading and writing:\r\n" + cause +
           ".\r\n";
}

}  // namespace

void show_title() {
    int window = win_open(1, 1, 23, 78, border_single);
    win_puts_lines(window, title_lines.data());
    con_wait_key(title_wait_milliseconds);
    win_close(window);
    show_blurbs(1);
}

int run_program() {
    install_help_topics();
    win_init();
    win_define(main_window, 0, 0, 24, 79);
    win_select(main_window);
    con_hide_cursor();
    if (load_blurbs() == 0) {
        // Shown on the screen and again after the terminal is given back.
        win_puts(main_window, no_blurbs);
        con_exit(1, no_blurbs);
    }
    show_title();
    if (!db_open()) {
        const std::string text = database_failure_text();
        win_puts(main_window, text.c_str());
        // Again on standard output, once the terminal is given back.
        con_exit(1, text.c_str());
    }
    while (main_menu() != 0) {
    }
    con_clear_screen();
    con_set_cursor(0, 0);
    con_show_cursor();
    return 0;
}

}  // namespace harnex
