#include "platform/spooler.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/stand_in_spooler.h"
#include "support/test_support.h"

namespace harnex {
namespace {

using testing::read_file;
using testing::stand_in_spooler;

class spooler_test : public testing::console_test {};

TEST_F(spooler_test, lp_or_else_lpr_takes_the_job) {
    const stand_in_spooler spoolers;
    spoolers.install_printer("lpr", folder / "lpr.txt");
    const result<std::string> by_lpr = print_text("page one\n");
    ASSERT_TRUE(by_lpr) << by_lpr.error();
    EXPECT_EQ(*by_lpr, "lpr");
    EXPECT_EQ(read_file(folder / "lpr.txt"), "page one\n");

    // lpr stays installed, so this shows that lp goes first; lpr.txt unchanged below shows that
    // the job went to one spooler alone.
    spoolers.install_printer("lp", folder / "lp.txt");
    const result<std::string> by_lp = print_text("page two\n");
    ASSERT_TRUE(by_lp) << by_lp.error();
    EXPECT_EQ(*by_lp, "lp");
    EXPECT_EQ(read_file(folder / "lp.txt"), "page two\n");
    EXPECT_EQ(read_file(folder / "lpr.txt"), "page one\n");
}

TEST_F(spooler_test, a_job_not_taken_says_why) {
    const stand_in_spooler spoolers;
    const result<std::string> none = print_text("page\n");
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error(), "neither lp nor lpr is installed");

    const struct {
        const char* script;
        std::string reason;
    } cases[] = {
        // The spooler's last message, without its full stop, named by it.
        {"echo 'lp: one thing' >&2\necho 'lp: Error - No default destination.' >&2\nexit 1",
         "lp: Error - No default destination"},
        {"echo 'printer on fire' >&2\nexit 2", "lp: printer on fire"},
        {"\"$CAT\" >/dev/null\nexit 3", "lp ended with status 3"},
        {"kill -TERM $$", "lp ended on signal 15"},
        // A file-size limit that it reached, named as a failed write is.
        {"kill -XFSZ $$", "lp: File too large"},
        // It ends at once, reading nothing of a long page.
        {"exit 0", "lp stopped reading the page"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        spoolers.install("lp", c.script);
        const result<std::string> printed = print_text(std::string(256 * 1024, 'x'));
        ASSERT_FALSE(printed);
        EXPECT_EQ(printed.error(), c.reason);
    }
}

// Whether the process runs: it exists and is not a zombie waiting for its
// parent (an orphan's parent may be slow to reap it, or never do).
bool is_running(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    const std::size_t state = line.rfind(')') + 2;
    return state < line.size() && line[state] != 'Z';
}

// Whether the process has ended or ends within a moment: a SIGKILL sent
// takes effect when the process next runs.
bool ends(pid_t pid) {
    for (int tries = 0; tries < 200 && is_running(pid); ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds{10});
    return !is_running(pid);
}

// The pids that a stand-in spooler wrote, once it has written them all.
std::vector<pid_t> written_pids(const std::filesystem::path& file, std::size_t count) {
    for (int tries = 0; tries < 500; ++tries) {
        std::ifstream in(file);
        std::vector<pid_t> pids;
        for (pid_t pid; in >> pid;) pids.push_back(pid);
        if (pids.size() >= count) return pids;
        std::this_thread::sleep_for(std::chrono::milliseconds{10});
    }
    return {};
}

TEST_F(spooler_test, a_spooler_that_does_not_end_is_stopped_with_all_it_started) {
    const stand_in_spooler spoolers;
    for (const bool deaf_to_term : {false, true}) {
        SCOPED_TRACE(deaf_to_term ? "deaf to SIGTERM" : "ended by SIGTERM");
        std::filesystem::remove(folder / "pids");
        spoolers.install_hung("lp", folder / "pids", deaf_to_term);
        const result<std::string> printed = print_text("page\n", std::chrono::milliseconds{1000});
        ASSERT_FALSE(printed);
        EXPECT_EQ(printed.error(), "lp was still running after 1 second");
        const std::vector<pid_t> pids = written_pids(folder / "pids", 2);
        ASSERT_EQ(pids.size(), 2u);
        for (const pid_t pid : pids) EXPECT_TRUE(ends(pid)) << pid;
    }
}

// The program ended by a signal while the spooler runs: its handler, as
// the terminal's does, stops the spooler and all it started.
TEST_F(spooler_test, a_spooler_running_when_the_program_ends_is_stopped_with_all_it_started) {
    const stand_in_spooler spoolers;
    spoolers.install_hung("lp", folder / "pids", true);
    const pid_t program = ::fork();
    if (program == 0) {
        struct sigaction ending {};
        ending.sa_handler = [](int) {
            stop_spooler_at_end();
            ::_exit(3);
        };
        sigemptyset(&ending.sa_mask);
        ::sigaction(SIGTERM, &ending, nullptr);
        static_cast<void>(print_text("page\n", std::chrono::milliseconds{100'000}));
        ::_exit(0);
    }
    const std::vector<pid_t> pids = written_pids(folder / "pids", 2);
    ::kill(program, SIGTERM);
    int status = 0;
    ::waitpid(program, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3);
    ASSERT_EQ(pids.size(), 2u);
    for (const pid_t pid : pids) EXPECT_TRUE(ends(pid)) << pid;
}

// The spooler has the page as its standard input and no other descriptor
// of the program's, not even one that is not closed on exec.
TEST_F(spooler_test, a_spooler_gets_the_page_and_no_other_descriptor) {
    const stand_in_spooler spoolers;
    const int leaked = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(leaked, 3);
    spoolers.install("lp", "for fd in 0 1 2 " + std::to_string(leaked) +
                               "; do [ -e /proc/$$/fd/$fd ] && echo $fd; done > '" + (folder / "fds").string() +
                               "'\n\"$CAT\" > '" + (folder / "page").string() + "'");
    const result<std::string> printed = print_text("page\n");
    ::close(leaked);
    ASSERT_TRUE(printed) << printed.error();
    EXPECT_EQ(read_file(folder / "fds"), "0\n1\n2\n");
    EXPECT_EQ(read_file(folder / "page"), "page\n");
}

}  // namespace
}  // namespace harnex
