// The console on a real terminal (ncursesw): shows the screen memory, reads
// the keyboard, follows resizes, and gives the terminal back at the end,
// also when a signal ends the program.
#pragma once

#include "platform/backend.h"

namespace harnex {

// Takes over the terminal on standard input and output and returns its
// backend, for con_set_backend; later calls return the same backend. When
// there is no usable terminal (input or output redirected, or a terminal
// type that is unknown or cannot address the cursor) it writes why to
// standard error in one line, before anything reaches the terminal, and
// ends the program with status 1. The terminal is given back by shutdown(),
// at exit, and before the process ends on any of the ending_signals() or a
// crash, which also stop a print spooler still running; a signal that the
// caller ignores stays ignored.
console_backend& terminal_start();

}  // namespace harnex
