// Start-up, the title screen and the main loop.
#pragma once

namespace harnex {

void show_title();
// The whole program on the installed console backend; returns the exit status.
int run_program();

}  // namespace harnex
