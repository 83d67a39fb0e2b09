// Faults for the database tests, each made in a child process so that the
// test itself keeps its limits, its user and its signal actions: a file
// size limit, a folder the child cannot write, a file system without hard
// links.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <stddef.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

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

}  // namespace harnex::testing
