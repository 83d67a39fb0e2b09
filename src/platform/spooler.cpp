#include "platform/spooler.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <ctime>

namespace harnex {

void print_spooler::write(std::string_view text) {
    if (input_ < 0) return;
    struct sigaction ignore {}, previous {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &previous);
    while (!text.empty()) {
        ssize_t written = ::write(input_, text.data(), text.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            close_input();
            break;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    sigaction(SIGPIPE, &previous, nullptr);
}

void print_spooler::close() {
    close_input();
    if (child_ <= 0) return;
    constexpr timespec step{0, 20'000'000};
    for (int waited = 0; waited < 250; ++waited) {
        pid_t done = waitpid(child_, nullptr, WNOHANG);
        if (done != 0 && !(done < 0 && errno == EINTR)) break;
        nanosleep(&step, nullptr);
    }
    child_ = -1;
}

void print_spooler::start() {
    int pipe_ends[2];
    if (pipe2(pipe_ends, O_CLOEXEC) != 0) return;

    // The child gets the pipe as stdin, /dev/null as stdout and stderr, no
    // other open file, default signal handling and no blocked signal.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[0], 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    for (const char* command : {"lp", "lpr"}) {
        char* arguments[] = {const_cast<char*>(command), nullptr};
        pid_t child;
        if (posix_spawnp(&child, command, &actions, &attributes, arguments, environ) == 0) {
            child_ = child;
            break;
        }
    }
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);

    ::close(pipe_ends[0]);
    if (child_ > 0)
        input_ = pipe_ends[1];
    else
        ::close(pipe_ends[1]);
}

void print_spooler::close_input() {
    if (input_ >= 0) ::close(input_);
    input_ = -1;
}

}  // namespace harnex
