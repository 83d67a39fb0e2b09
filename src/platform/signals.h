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

}  // namespace harnex
