// Whether the terminal type that TERM names can show the program's screen,
// told from its terminfo description alone, before anything is sent to the
// terminal.
#pragma once

#include <string>

namespace harnex {

// Why the terminal type cannot show a full screen, in one line without its
// line end: TERM not set, a type the terminfo database does not have (or
// only as a generic type), a printing terminal, or one without cursor
// addressing. Empty when the type will do.
std::string terminal_type_problem();

}  // namespace harnex
