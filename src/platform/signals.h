// The process signals whose default action ends the program, in one list
// for every part that must act before such an end: the terminal, which is
// given back first, and the database, which holds them back while it
// replaces its file.
#pragma once

#include <signal.h>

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

// Ignores the signal of a file-size limit from now on, so that a write
// beyond the limit fails with EFBIG, which the caller reports, instead of
// ending the program in the middle of a change.
void ignore_file_size_signal();

// While it lives, holds back the request signals, so that one that comes
// meanwhile takes effect only when it goes, and ignores the signal of a
// file size limit, so that a write beyond the limit fails instead of ending
// the program. For a step that must not be cut off half-way.
class requests_held {
public:
    requests_held();
    requests_held(const requests_held&) = delete;
    requests_held& operator=(const requests_held&) = delete;
    ~requests_held();

private:
    sigset_t previous_mask_;
    struct sigaction previous_size_action_ {};
};

}  // namespace harnex
