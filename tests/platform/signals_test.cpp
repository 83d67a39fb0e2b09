#include "platform/signals.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

namespace harnex {
namespace {

// Whether the system's default action for the signal ends a process: a
// child raises it with the default action and no signal blocked. A child
// that stops instead is ended here.
bool default_action_ends(int number) {
    pid_t child = ::fork();
    if (child == 0) {
        struct sigaction default_action {};
        default_action.sa_handler = SIG_DFL;
        sigemptyset(&default_action.sa_mask);
        ::sigaction(number, &default_action, nullptr);
        const rlimit no_core{0, 0};
        ::setrlimit(RLIMIT_CORE, &no_core);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::raise(number);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, WUNTRACED);
    if (WIFSTOPPED(status)) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        return false;
    }
    return WIFSIGNALED(status) && WTERMSIG(status) == number;
}

TEST(signals_test, the_list_is_every_catchable_signal_whose_default_ends_the_process) {
    const std::span<const int> listed = ending_signals();
    const sigset_t set = ending_signal_set();
    for (int number = 1; number <= SIGRTMAX; ++number) {
        // The C library's own real-time signals, below SIGRTMIN, are not
        // for the program.
        if (number > SIGSYS && number < SIGRTMIN) continue;
        const bool ends = number != SIGKILL && default_action_ends(number);
        const bool in_list = std::count(listed.begin(), listed.end(), number) == 1;
        EXPECT_EQ(in_list, ends) << strsignal(number);
        EXPECT_EQ(sigismember(&set, number) == 1, ends) << strsignal(number);
    }
}

TEST(signals_test, a_file_size_signal_is_ignored_once_asked) {
    pid_t child = ::fork();
    if (child == 0) {
        ignore_file_size_signal();
        ::raise(SIGXFSZ);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
}  // namespace harnex
