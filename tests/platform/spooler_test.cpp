#include "platform/spooler.h"

#include <gtest/gtest.h>

#include <string>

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

TEST_F(spooler_test, a_spooler_that_does_not_end_is_stopped) {
    const stand_in_spooler spoolers;
    spoolers.install("lp", "exec \"$SLEEP\" 30");
    const result<std::string> printed = print_text("page\n", std::chrono::milliseconds{1000});
    ASSERT_FALSE(printed);
    EXPECT_EQ(printed.error(), "lp was still running after 1 second");
}

}  // namespace
}  // namespace harnex
