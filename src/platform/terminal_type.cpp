#include "platform/terminal_type.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <cstdlib>

namespace harnex {
namespace {

// Loads the description of TERM, reads what the program needs from it and
// drops it again, leaving the library's current terminal as it was.
std::string problem_of_description(const std::string& named) {
    TERMINAL* const previous = set_curterm(nullptr);
    int status = 0;
    std::string problem;
    if (setupterm(nullptr, STDOUT_FILENO, &status) != OK) {
        // The library fails a hardcopy terminal with status 1, and reports a
        // generic type ("unknown", "dialup", ...) as one it cannot find.
        problem = status == 1 ? named + " is a printing terminal, without the screen this program needs."
                              : named + " is not known.";
    } else {
        const char* cup = tigetstr("cup");
        if (cup == nullptr || cup == reinterpret_cast<char*>(-1))
            problem = named + " has no cursor addressing, which this program needs.";
    }
    // A hardcopy terminal's description is loaded although setupterm failed.
    if (cur_term != nullptr) del_curterm(cur_term);
    set_curterm(previous);
    return problem;
}

}  // namespace

std::string terminal_type_problem() {
    const char* type = std::getenv("TERM");
    if (type == nullptr || *type == '\0')
        return "TERM is not set; this program needs to know the type of the terminal.";
    return problem_of_description(std::string("The terminal type \"") + type + "\"");
}

}  // namespace harnex
