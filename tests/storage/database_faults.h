// Faults for the database tests, each made in a child process so that the
// test itself keeps its limits, its user and its signal actions: a file
// size limit, a folder the child cannot write, a file system without hard
// links, a small file system of its own, the database's lock held by
// another process; and a console that notes the bottom line at each poll.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <stddef.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <sched.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "headless/headless.h"
#include "storage/database.h"
#include "support/test_support.h"

namespace harnex::testing {

struct child_result {
    bool exited;       // ended by _exit, not by a signal
    int ending_signal;  // the signal that ended it, or 0
    std::string output;  // what the body returned
};

// Runs the body in a forked child and hands back its text.
inline child_result run_in_child(const std::function<std::string()>& body) {
    int channel[2];
    if (::pipe(channel) != 0) return {false, 0, "no pipe"};
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(channel[0]);
        std::string output;
        try {
            output = body();
        } catch (...) {
            output = "exception";
        }
        for (std::size_t done = 0; done < output.size();) {
            ssize_t written = ::write(channel[1], output.data() + done, output.size() - done);
            if (written <= 0) break;
            done += static_cast<std::size_t>(written);
        }
        ::_exit(0);
    }
    ::close(channel[1]);
    std::string output;
    char buffer[4096];
    for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, static_cast<std::size_t>(got));
    ::close(channel[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return {WIFEXITED(status), WIFSIGNALED(status) ? WTERMSIG(status) : 0, output};
}

// Lowers this process's file size limit; the signal's action is left as
// the process has it.
inline void limit_file_size(rlim_t bytes) {
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

// The user the child becomes when the tests run as root, for whom no
// folder is read-only.
inline constexpr uid_t unprivileged_user = 65534;

// Turns this process into one that cannot write a folder of mode 0555:
// as root it becomes the unprivileged user. False when that failed.
inline bool drop_write_privileges() {
    if (::geteuid() != 0) return true;
    return ::setgroups(0, nullptr) == 0 && ::setgid(unprivileged_user) == 0 &&
           ::setuid(unprivileged_user) == 0;
}

// Another user for a change of a shared file: this process becomes the
// user with the primary group and no others, or one more (none when
// `member_of` is negative). Only root may; false otherwise.
inline bool become_user(uid_t user, gid_t primary, int member_of = -1) {
    const gid_t groups[] = {static_cast<gid_t>(member_of)};
    return ::geteuid() == 0 && ::setgroups(member_of < 0 ? 0 : 1, groups) == 0 &&
           ::setresgid(primary, primary, primary) == 0 && ::setresuid(user, user, user) == 0;
}

// Makes link() and linkat() fail with EPERM in this process, as on a file
// system without hard links.
inline bool refuse_hard_links() {
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
#ifdef __NR_link
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_link, 1, 0),
#endif
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_linkat, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}


// A child that takes the database's lock and holds it until the returned
// descriptor is closed; its pid through the argument.
inline int hold_the_lock(pid_t& holder) {
    int locked[2], release[2];
    if (::pipe(locked) != 0 || ::pipe(release) != 0) return -1;
    holder = ::fork();
    if (holder == 0) {
        ::close(locked[0]);
        ::close(release[1]);
        int fd = ::open("database.dat", O_RDWR);
        if (fd >= 0 && ::flock(fd, LOCK_EX) == 0 && ::write(locked[1], "l", 1) == 1) {
            char ignored;
            while (::read(release[0], &ignored, 1) > 0) {
            }
        }
        ::_exit(0);
    }
    ::close(locked[1]);
    ::close(release[0]);
    char ready = 0;
    if (::read(locked[0], &ready, 1) != 1) ready = 0;
    ::close(locked[0]);
    return ready == 'l' ? release[1] : -1;
}

// database.dat of the bytes, open, and its lock held by a child: the
// descriptor that lets it go, or -1.
inline int open_with_the_lock_held(const std::string& bytes, pid_t& holder) {
    write_file("database.dat", bytes);
    if (!db_open()) return -1;
    return hold_the_lock(holder);
}

inline void let_go(int release, pid_t holder) {
    ::close(release);
    ::waitpid(holder, nullptr, 0);
}

// Runs the body in a child with a small file system of its own mounted on
// the folder: a memory file system of the given size in a mount namespace
// of the child's. Empty when the machine does not allow that.
inline std::optional<child_result> in_small_file_system(const std::string& folder, std::size_t bytes,
                                                        const std::function<std::string()>& body) {
    child_result child = run_in_child([&]() -> std::string {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("harnex-test", folder.c_str(), "tmpfs", 0, ("size=" + std::to_string(bytes)).c_str()) != 0)
            return "cannot mount";
        return body();
    });
    if (child.output == "cannot mount") return std::nullopt;
    return child;
}

// Keys from a script; each poll notes the bottom line as it stood.
class polling_console final : public console_backend {
public:
    headless_console keys;
    std::vector<std::string> bottom_lines;

    int video_mode() override { return keys.video_mode(); }
    void present(std::span<const cell, screen_cells> cells, int row, int column, bool shown) override {
        keys.present(cells, row, column, shown);
    }
    int read_key() override { return keys.read_key(); }
    int poll_key() override {
        bottom_lines.push_back(screen_line(screen_rows - 1));
        return keys.poll_key();
    }
    int wait_key(int milliseconds) override { return keys.wait_key(milliseconds); }
    void bell() override { keys.bell(); }
    std::uint16_t clock_seed() override { return keys.clock_seed(); }
    void shutdown() override {}
};

}  // namespace harnex::testing
