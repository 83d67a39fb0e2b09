// Every module's state back as the program finds it at start, so that each
// test (and each fuzz run) begins from the same program.
#pragma once

namespace harnex::testing {

// Runs every module's reset, then leaves the console without a backend and
// the window layer uninitialised, as at start.
void reset_program_state();

}  // namespace harnex::testing
