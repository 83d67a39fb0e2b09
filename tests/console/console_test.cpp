/*
 * Checks the console layer on a headless terminal: which cells a scroll moves and blanks, when the
 * terminal is redrawn, and what mode and screen segment follow from the kind of terminal. The
 * tests write cells or queue keys, then read back the screen, the attributes and the terminal's
 * count of redraws.
 */
#include "console/console.h"

#include "console/windows.h"
#include "support/test_support.h"

namespace harnex {
namespace {

using testing::attribute_at;
using testing::screen_line;

class console_layer_test : public testing::console_test {};

TEST_F(console_layer_test, scrolls_move_only_their_rectangle) {
    // The rectangle is rows 1 to 3 and columns 2 to 6, both ends included. Scrolled up by 1, row 1
    // takes five 2s from row 2 and keeps its own 1s outside. A count of 0 blanks the whole
    // rectangle, just as 3, its full height, does.
    struct case_t {
        bool up;
        int lines;
        const char* rows[3];  // rows 1 to 3 afterwards
    } cases[] = {
        {true, 1, {"1122222111", "2233333222", "33     333"}},
        {false, 1, {"11     111", "2211111222", "3322222333"}},
        {true, 0, {"11     111", "22     222", "33     333"}},
        {false, 0, {"11     111", "22     222", "33     333"}},
        {true, 3, {"11     111", "22     222", "33     333"}},
    };
    for (const case_t& c : cases) {
        con_set_attribute(attr_normal);
        for (int row = 0; row < 5; ++row)
            for (int column = 0; column < 10; ++column) con_write_cell(row, column, '0' + row);
        con_set_attribute(0x1E);
        if (c.up)
            con_scroll_up(c.lines, 1, 2, 3, 6);
        else
            con_scroll_down(c.lines, 1, 2, 3, 6);
        EXPECT_EQ(screen_line(0), "0000000000");
        for (int row = 1; row <= 3; ++row) EXPECT_EQ(screen_line(row), c.rows[row - 1]) << c.up << c.lines;
        EXPECT_EQ(screen_line(4), "4444444444");
        int incoming = c.up ? 3 : 1;  // a blank row that came in: current attribute
        EXPECT_EQ(attribute_at(incoming, 2), 0x1E);
        EXPECT_EQ(attribute_at(incoming, 1), attr_normal);
    }
}

// The terminal is drawn once before each key wait, never once per cell.
TEST_F(console_layer_test, screen_is_presented_before_each_key_wait) {
    for (int column = 0; column < screen_columns; ++column) con_write_cell(0, column, 'x');
    EXPECT_EQ(console.presents(), 0);
    console.push_keys({'a', 'b', 'c'});
    EXPECT_EQ(con_read_key(), 'a');
    EXPECT_EQ(con_poll_key(), 'b');
    EXPECT_EQ(con_wait_key(10), 'c');
    EXPECT_EQ(console.presents(), 3);
}

TEST_F(console_layer_test, monochrome_terminal_gives_mode_7_and_its_segment) {
    headless_console monochrome(mode_monochrome);
    con_set_backend(&monochrome);
    win_init();
    EXPECT_EQ(con_state().mode, mode_monochrome);
    EXPECT_EQ(con_state().attribute, attr_normal);
    EXPECT_EQ(win_screen_segment(), 0xB000);
    // The local terminal ends with this test, so the fixture's own must be back in place before
    // that.
    con_set_backend(&console);
    win_init();
    EXPECT_EQ(con_state().mode, mode_colour_text);
    EXPECT_EQ(win_screen_segment(), 0xB800);
}

}  // namespace
}  // namespace harnex
