/*
 * Checks show_help against the screen memory: which file a topic shows, what appears when the file
 * is missing, and that closing restores the screen, cursor and current window. With no key pushed,
 * the wait for one throws keys_exhausted, which leaves the help on screen to be read.
 */
#include "text/help.h"

#include <algorithm>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/windows.h"
#include "support/test_support.h"

namespace harnex {
namespace {

using testing::screen_line;
using testing::write_file;

class help_test : public testing::console_test {};

TEST_F(help_test, topics_show_their_files) {
    const char* files[] = {"select.hlp",  "design.hlp",  "nullmodm.hlp", "rs232.hlp",
                           "centron.hlp", "ibmpara.hlp", "mod2db25.hlp", "product.hlp"};
    for (int topic = 2; topic <= 9; ++topic) {
        // Topics with a file start at 2, so topic 2 takes files[0] and topic 9 takes files[7].
        const char* file = files[topic - 2];
        write_file(file, std::string("help for ") + file + "\r\n");
        // The round before ended by an exception with its help still showing, so the windows are
        // started afresh.
        win_init();
        EXPECT_THROW(show_help(topic), keys_exhausted);
        EXPECT_EQ(screen_line(0), std::string("help for ") + file) << topic;
    }
    std::filesystem::remove("design.hlp");
    win_init();
    EXPECT_THROW(show_help(3), keys_exhausted);
    EXPECT_EQ(screen_line(0), "File design.hlp is missing.  Please contact your vendor.");
}

TEST_F(help_test, gives_back_the_exact_screen_and_cursor) {
    write_file("select.hlp", std::string(40, 'h') + "\r\n");
    for (int i = 0; i < screen_cells; ++i) {
        con_set_attribute(i % 3 == 0 ? attr_reverse : attr_normal);
        con_write_cell(i / screen_columns, i % screen_columns, 'A' + i % 26);
    }
    con_set_attribute(attr_normal);
    int list = win_open(5, 10, 12, 50, border_double);
    win_goto(list, 3, 7);
    std::vector<cell> before(con_screen_memory().begin(), con_screen_memory().end());

    console.push_keys({'k', 'n'});
    EXPECT_EQ(show_help(2), 0);
    EXPECT_EQ(console.keys_left(), 1u);  // the help's key is used up
    EXPECT_TRUE(std::equal(before.begin(), before.end(), con_screen_memory().begin()));
    // The window begins at row 5, column 10, so win_goto to 3, 7 puts the cursor at 5 + 3 = 8 and
    // 10 + 7 = 17.
    EXPECT_EQ(con_cursor_row(), 8);
    EXPECT_EQ(con_cursor_column(), 17);
    EXPECT_EQ(win_current(), list);
}

TEST_F(help_test, unknown_topics_open_and_close_at_once) {
    win_puts(main_window, "beneath");
    // No key is pushed, so a topic that waited for one would throw instead of returning 0.
    for (int topic : {0, 10, -1, 32767}) EXPECT_EQ(show_help(topic), 0);
    EXPECT_EQ(screen_line(0), "beneath");
    EXPECT_EQ(win_current(), main_window);
    EXPECT_TRUE(win_slot_free());
}

}  // namespace
}  // namespace harnex
