#include "shell/startup.h"

#include <unistd.h>

#include "screen/console.h"
#include "support/test_support.h"

namespace harnex {
namespace {

using testing::screen_text;
using testing::write_file;

class startup_test : public testing::console_test {
protected:
    void write_blurbs() {
        std::string text = testing::crlf("Only title\n..\n.begin BLURB01\nThe only blurb.\n.BLURB01\n");
        testing::write_indexed("blurbs.txt", text);
    }
};

TEST_F(startup_test, title_waits_a_bounded_time_then_blurb_then_menu) {
    write_blurbs();
    write_file("database.dat", "");
    // No key on the title screen; 'b' ends the blurb, Esc leaves the menu.
    console.push_keys({headless_console::no_key, 'b', key_esc});
    EXPECT_EQ(run_program(), 0);
    EXPECT_EQ(console.waited_milliseconds(), 3000);
    EXPECT_EQ(screen_text(), std::string(25, '\n'));
    EXPECT_EQ(con_cursor_row(), 0);
    EXPECT_EQ(con_cursor_column(), 0);
    EXPECT_TRUE(con_cursor_visible());
}

TEST_F(startup_test, key_on_title_is_used_up) {
    write_blurbs();
    write_file("database.dat", "");
    console.push_keys({key_enter, 'b', key_esc});
    EXPECT_EQ(run_program(), 0);
    EXPECT_EQ(console.waited_milliseconds(), 0);
    EXPECT_EQ(console.keys_left(), 0u);
}

TEST_F(startup_test, missing_files_end_with_status_1) {
    // The messages are left on standard output; the death test reads standard error.
    auto run = [] {
        dup2(STDERR_FILENO, STDOUT_FILENO);
        run_program();
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(1),
                "The blurb file is not present\\.  Please consult your dealer\\.\r\n$");
    write_blurbs();
    console.push_keys({'t', 'b'});
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(1),
                "The data file does not seem to be present\\.  Please contact your\r\n"
                "dealer\\.\r\n$");
}

}  // namespace
}  // namespace harnex
