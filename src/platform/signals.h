// The process signals whose default action ends the program, in one list
// for every part that must act before such an end: the terminal, which is
// given back first, and the database, which holds them back while it
// replaces its file.
#pragma once

#include <csignal>
#include <span>

namespace harnex {

// Every signal that ends the process unless it is handled (terminate or
// core dump by default) and that a handler can catch, which is all of them
// but SIGKILL: the named ones and the real-time signals.
std::span<const int> ending_signals();

// The same signals as a set, for sigprocmask and sa_mask.
sigset_t ending_signal_set();

// The ending signals that come from outside the program (the keyboard, a
// kill, a timer, a closed pipe), which can safely wait while it finishes a
// step: all but its own faults (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP,
// SIGSYS, SIGABRT) and SIGXFSZ, which a write past a file-size limit raises.
sigset_t request_signal_set();

}  // namespace harnex
