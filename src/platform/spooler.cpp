#include "platform/spooler.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>


namespace harnex {
namespace {

// The spooler's messages kept to explain a failure: the last few lines.
constexpr std::size_t kept_messages = 4096;

// The last line of the spooler's messages that says something, as plain
// printable ASCII without the full stop at its end, so that it can stand in
// a sentence on the screen.
std::string last_message(std::string_view messages) {
    // The search for the newline starts at the last character that is not white space, so line
    // ends after the message don't count: "a\nlp: no queue.\n" gives "lp: no queue".
    const std::size_t end = messages.find_last_not_of(" \t\r\n");
    if (end == std::string_view::npos) return "";
    const std::size_t newline = messages.rfind('\n', end);
    const std::size_t start = newline == std::string_view::npos ? 0 : newline + 1;
    std::string line(messages.substr(start, end + 1 - start));
    for (char& c : line)
        if (static_cast<unsigned char>(c) < ' ' || static_cast<unsigned char>(c) > '~') c = '?';
    while (!line.empty() && (line.back() == '.' || line.back() == ' ')) line.pop_back();
    return line;
}

// The process group of the spooler running now, for the end of the
// program by a signal; 0 when there is none.
volatile std::sig_atomic_t running_group = 0;

// How long a stopped spooler's group has to end after SIGTERM before it
// gets SIGKILL.
constexpr long term_grace_milliseconds = 1000;

// Stops the spooler's process group: SIGTERM (and SIGCONT, for a process
// that is stopped), then SIGKILL to whatever of it is left a second later.
// The spooler itself, the group's leader, is reaped as soon as it ends, so
// that only running processes keep the group alive. Only async-signal-safe
// calls, for the end by a signal.
void stop_group(pid_t group) {
    ::kill(-group, SIGTERM);
    ::kill(-group, SIGCONT);  // a stopped process takes the SIGTERM only then
    constexpr long step_milliseconds = 10;
    const timespec step{0, step_milliseconds * 1'000'000};
    for (long waited = 0; waited < term_grace_milliseconds; waited += step_milliseconds) {
        ::waitpid(group, nullptr, WNOHANG);
        if (::kill(-group, 0) != 0 && errno == ESRCH) return;
        ::nanosleep(&step, nullptr);
    }
    ::kill(-group, SIGKILL);
}

// Waits until the descriptor is ready for the events or the time is up.
bool ready(int fd, short events, std::chrono::milliseconds limit) {
    pollfd wanted{fd, events, 0};
    for (;;) {
        const int got = poll(&wanted, 1, static_cast<int>(limit.count()));
        // A positive result also covers a closed or failed other end, which the caller's next read
        // or write then meets.
        if (got >= 0 || errno != EINTR) return got > 0;
    }
}

}  // namespace

print_spooler::print_spooler(std::chrono::milliseconds limit) : limit_(limit) { start(); }

void print_spooler::write(std::string_view text) {
    if (input_ < 0) return;
    struct sigaction ignore {}, previous {};
    // Writing to a pipe whose reader is gone raises SIGPIPE, which by default ends the program.
    // Ignored, it leaves write() failing with EPIPE. The setting holds for the whole process, so
    // the earlier action is put back after the loop.
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &previous);
    while (!text.empty()) {
        // Empties the message pipe between writes, since a spooler blocked on a full one would
        // stop reading its input.
        read_messages();
        const ssize_t written = ::write(input_, text.data(), text.size());
        if (written < 0 && errno == EINTR) continue;
        // A full pipe gives EAGAIN. The limit applies to each wait for room, not to the whole
        // text.
        if (written < 0 && errno == EAGAIN && ready(input_, POLLOUT, limit_)) continue;
        if (written <= 0) {
            failure_ = command_ + " stopped reading the page";
            close_input();
            break;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    sigaction(SIGPIPE, &previous, nullptr);
}

result<std::string> print_spooler::finish() {
    if (finished_) return outcome_;
    finished_ = true;
    // The spooler sees the end of its input only once this end is closed, so this must come before
    // the wait.
    close_input();
    if (child_ <= 0) {
        outcome_ = error_text{failure_};
        return outcome_;
    }
    wait_for_child();
    return outcome_;
}

void print_spooler::wait_for_child() {
    using clock = std::chrono::steady_clock;
    const clock::time_point deadline = clock::now() + limit_;
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(child_, &status, WNOHANG);
        if (done == child_) {
            read_messages();
            outcome_ = outcome_of(status);
            break;
        }
        if (done < 0 && errno != EINTR) {
            outcome_ =
                error_text{command_ + " could not be followed (" + std::strerror(errno) + ")"};
            break;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now());
        if (left.count() <= 0) {
            stop_group(child_);
            while (waitpid(child_, nullptr, 0) < 0 && errno == EINTR) {
            }
            const long seconds = static_cast<long>(limit_.count() / 1000);
            outcome_ = error_text{command_ + " was still running after " + std::to_string(seconds) +
                                  (seconds == 1 ? " second" : " seconds")};
            break;
        }
        // Wakes for the spooler's messages, else looks again in 20 ms.
        const std::chrono::milliseconds step = std::min(left, std::chrono::milliseconds{20});
        if (errors_ >= 0)
            ready(errors_, POLLIN, step);
        else
            poll(nullptr, 0, static_cast<int>(step.count()));
        read_messages();
    }
    running_group = 0;
    child_ = -1;
    if (errors_ >= 0) ::close(errors_);
    errors_ = -1;
}

result<std::string> print_spooler::outcome_of(int status) const {
    const std::string message = last_message(messages_);
    const bool exited = WIFEXITED(status);
    if (exited && WEXITSTATUS(status) == 0) {
        if (!failure_.empty()) return error_text{failure_};
        return command_;
    }
    if (!message.empty())
        return error_text{message.starts_with(command_ + ":") ? message
                                                              : command_ + ": " + message};
    if (exited)
        return error_text{command_ + " ended with status " + std::to_string(WEXITSTATUS(status))};
    // A file-size limit that it reached is named as a failed write is.
    if (WTERMSIG(status) == SIGXFSZ) return error_text{command_ + ": " + std::strerror(EFBIG)};
    return error_text{command_ + " ended on signal " + std::to_string(WTERMSIG(status))};
}

void print_spooler::read_messages() {
    if (errors_ < 0) return;
    char buffer[512];
    for (;;) {
        const ssize_t got = ::read(errors_, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        // Zero is the end of the pipe, which is closed for good. An error such as EAGAIN means
        // nothing to read now, and the pipe stays open.
        if (got <= 0) {
            if (got == 0) {
                ::close(errors_);
                errors_ = -1;
            }
            return;
        }
        messages_.append(buffer, static_cast<std::size_t>(got));
        if (messages_.size() > kept_messages) messages_.erase(0, messages_.size() - kept_messages);
    }
}

void print_spooler::start() {
    int input[2], errors[2];
    if (pipe2(input, O_CLOEXEC) != 0) {
        failure_ = std::string("no pipe to the spooler (") + std::strerror(errno) + ")";
        return;
    }
    if (pipe2(errors, O_CLOEXEC) != 0) {
        failure_ = std::string("no pipe from the spooler (") + std::strerror(errno) + ")";
        ::close(input[0]);
        ::close(input[1]);
        return;
    }

    // The child gets the input pipe as stdin, /dev/null as stdout, the
    // message pipe as stderr, no other open file, default signal handling,
    // no blocked signal and a process group of its own, which it leads, so
    // that whatever it starts can be stopped with it.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, errors[1], 2);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);

    failure_ = "neither lp nor lpr is installed";
    for (const char* command : {"lp", "lpr"}) {
        char* arguments[] = {const_cast<char*>(command), nullptr};
        pid_t child;
        const int error = posix_spawnp(&child, command, &actions, &attributes, arguments, environ);
        if (error == 0) {
            child_ = child;
            running_group = child;
            command_ = command;
            failure_.clear();
            break;
        }
        if (error != ENOENT) {
            failure_ = std::string(command) + " cannot be started (" + std::strerror(error) + ")";
            break;
        }
    }
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);

    ::close(input[0]);
    ::close(errors[1]);
    if (child_ > 0) {
        input_ = input[1];
        errors_ = errors[0];
        fcntl(input_, F_SETFL, fcntl(input_, F_GETFL) | O_NONBLOCK);
        fcntl(errors_, F_SETFL, fcntl(errors_, F_GETFL) | O_NONBLOCK);
    } else {
        ::close(input[1]);
        ::close(errors[0]);
    }
}

void print_spooler::close_input() {
    if (input_ >= 0) ::close(input_);
    input_ = -1;
}

void stop_spooler_at_end() {
    const pid_t group = running_group;
    if (group > 0) stop_group(group);
}

result<std::string> print_text(std::string_view text, std::chrono::milliseconds limit) {
    print_spooler spooler(limit);
    spooler.write(text);
    return spooler.finish();
}

}  // namespace harnex
