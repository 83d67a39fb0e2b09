#include "screen/terminal_type.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <cstdlib>

namespace harnex {

std::string terminal_type_problem() {
    const char* type = std::getenv("TERM");
    if (type == nullptr || *type == '\0')
        return "TERM is not set; this program needs to know the type of the terminal.";
    const std::string named = std::string("The terminal type \"") + type + "\"";
    int status = 0;
    if (setupterm(nullptr, STDOUT_FILENO, &status) != OK) {
        // The library fails a hardcopy terminal with status 1, and reports a
        // generic type ("unknown", "dialup", ...) as one it cannot find.
        if (status == 1) return named + " is a printing terminal, without the screen this program needs.";
        return named + " is not known.";
    }
    const char* cup = tigetstr("cup");
    const bool addressing = cup != nullptr && cup != reinterpret_cast<char*>(-1);
    del_curterm(cur_term);
    if (!addressing) return named + " has no cursor addressing, which this program needs.";
    return {};
}

}  // namespace harnex
