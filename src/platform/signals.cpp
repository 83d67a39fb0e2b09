/*
 * Builds the list of catchable ending signals once and derives the signal sets from it.
 * requests_held blocks the request set and ignores SIGXFSZ for its lifetime, keeping the earlier
 * mask and action to restore, so such guards may nest if they end in reverse order.
 */
#include "platform/signals.h"

#include <signal.h>

#include <vector>

namespace harnex {
namespace {

std::vector<int> list_ending_signals() {
    std::vector<int> signals = {
        SIGHUP,  SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT,   SIGBUS,  SIGFPE,
        SIGUSR1, SIGSEGV, SIGUSR2, SIGPIPE, SIGALRM, SIGTERM,   SIGXCPU, SIGXFSZ,
        SIGVTALRM, SIGPROF, SIGSYS,
#ifdef SIGSTKFLT
        SIGSTKFLT,
#endif
#ifdef SIGIO
        SIGIO,
#endif
#ifdef SIGPWR
        SIGPWR,
#endif
    };
    // SIGRTMIN and SIGRTMAX are known only at run time: the C library keeps
    // a few of the real-time signals for itself.
    for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) signals.push_back(number);
    return signals;
}

}  // namespace

std::span<const int> ending_signals() {
    // Built on the first call and kept for good, so the returned span stays valid.
    static const std::vector<int> signals = list_ending_signals();
    return signals;
}

sigset_t ending_signal_set() {
    sigset_t set;
    sigemptyset(&set);
    for (int number : ending_signals()) sigaddset(&set, number);
    return set;
}

sigset_t request_signal_set() {
    sigset_t set = ending_signal_set();
    // Blocking cannot postpone a fault the program's own instruction raises, so these stay
    // deliverable.
    for (int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT, SIGXFSZ})
        sigdelset(&set, fault);
    return set;
}

void ignore_file_size_signal() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGXFSZ, &ignore, nullptr);
}

requests_held::requests_held() {
    const sigset_t requests = request_signal_set();
    ::sigprocmask(SIG_BLOCK, &requests, &previous_mask_);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGXFSZ, &ignore, &previous_size_action_);
}

// The mask comes back last: a pending request signal may end the program right there, when the
// SIGXFSZ action is already restored.
requests_held::~requests_held() {
    ::sigaction(SIGXFSZ, &previous_size_action_, nullptr);
    ::sigprocmask(SIG_SETMASK, &previous_mask_, nullptr);
}

}  // namespace harnex
