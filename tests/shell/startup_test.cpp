#include "shell/startup.h"

#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console/console.h"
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

// Passes everything to the headless console, and keeps the lines of the
// title window as they stand when the title screen waits for its key.
class title_recorder final : public console_backend {
public:
    explicit title_recorder(headless_console& inner) : inner_(inner) {}
    std::vector<std::string> lines;

    int video_mode() override { return inner_.video_mode(); }
    void present(std::span<const cell, screen_cells> cells, int row, int column,
                 bool visible) override {
        inner_.present(cells, row, column, visible);
    }
    int read_key() override { return inner_.read_key(); }
    int poll_key() override { return inner_.poll_key(); }
    int wait_key(int milliseconds) override {
        if (lines.empty())
            for (int row = 1; row <= 19; ++row) {
                std::string line = testing::screen_row(row).substr(1, 78);
                lines.push_back(line.erase(line.find_last_not_of(' ') + 1));
            }
        return inner_.wait_key(milliseconds);
    }
    void bell() override { inner_.bell(); }
    std::uint16_t clock_seed() override { return inner_.clock_seed(); }
    void shutdown() override { inner_.shutdown(); }

private:
    headless_console& inner_;
};

// The title's 19 lines: empty where nothing stands, the others indented by
// their fixed leading blanks, and the longest of them 64 characters.
TEST_F(startup_test, title_lines_keep_their_layout) {
    write_blurbs();
    title_recorder recorder(console);
    con_set_backend(&recorder);
    console.push_keys({key_enter, 'b'});
    show_title();
    con_set_backend(&console);
    ASSERT_EQ(recorder.lines.size(), 19u);
    const int leading_blanks[19] = {-1, -1, -1, -1, 28, 27, 33, -1, 20, -1,
                                    -1, -1, -1, 2,  -1, 2,  2,  2,  2};
    std::size_t longest = 0;
    for (int i = 0; i < 19; ++i) {
        const std::string& line = recorder.lines[i];
        longest = std::max(longest, line.size());
        if (leading_blanks[i] < 0) {
            EXPECT_EQ(line, "") << "line " << i + 1;
        } else {
            EXPECT_EQ(line.find_first_not_of(' '), static_cast<std::size_t>(leading_blanks[i]))
                << "line " << i + 1;
        }
    }
    EXPECT_EQ(longest, 64u);
}

TEST_F(startup_test, missing_files_end_with_status_1) {
    // The messages are left on standard output; the death test reads standard error.
    auto run = [] {
        testing::run_as_main([] {
            dup2(STDERR_FILENO, STDOUT_FILENO);
            run_program();
        });
    };
    const char* no_blurbs = "The blurb file is not present\\.  Please consult your dealer\\.\r\n$";
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(1), no_blurbs);
    // A blurb file without a title counts as none.
    write_file("blurbs.txt", "..\r\n");
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(1), no_blurbs);
    write_blurbs();
    console.push_keys({'t', 'b'});
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(1),
                "The data file does not seem to be present\\.  Please contact your\r\n"
                "dealer\\.\r\n$");
}

}  // namespace
}  // namespace harnex
