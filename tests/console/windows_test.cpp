/*
 * Tests text windows by opening them on a headless console, writing to them and reading back
 * cells, attributes and cursor positions. win_open takes the top, left, bottom and right edges of
 * the inner area in screen cells counted from 0, and a border lies one cell outside them. win_goto
 * and the cursor queries count from the window's own top left corner instead. The death tests
 * cover opening a window with no slot left and before the layer is initialised, both of which end
 * the program.
 */
#include "console/windows.h"

#include <unistd.h>

#include "console/console.h"
#include "support/test_support.h"

namespace harnex {
namespace {

using testing::attribute_at;
using testing::character_at;
using testing::screen_line;

class windows_test : public testing::console_test {};

TEST_F(windows_test, line_as_wide_as_window_leaves_empty_line_after_crlf) {
    int w = win_open(2, 10, 6, 19, border_none);
    // The window is ten columns wide, so the tenth digit already moves the cursor to the next row.
    // CR and LF then go one row further and leave screen row 3 empty.
    win_puts(w, "0123456789\r\nnext");
    EXPECT_EQ(screen_line(2), std::string(10, ' ') + "0123456789");
    EXPECT_EQ(screen_line(3), "");
    EXPECT_EQ(screen_line(4), std::string(10, ' ') + "next");
}

TEST_F(windows_test, bottom_right_cell_scrolls_at_once) {
    int w = win_open(0, 0, 1, 3, border_none);
    // Two rows of four columns: the h fills the last cell and the window scrolls without waiting
    // for another character. That puts efgh on the upper row and the cursor at the start of a
    // blank one.
    win_puts(w, "abcdefgh");
    EXPECT_EQ(screen_line(0), "efgh");
    EXPECT_EQ(screen_line(1), "");
    EXPECT_EQ(win_cursor_row(w), 1);
    EXPECT_EQ(win_cursor_col(w), 0);
}

TEST_F(windows_test, control_characters) {
    int w = win_open(5, 1, 10, 78, border_none);
    win_puts(w, "ab\ncd");  // LF keeps the column
    EXPECT_EQ(screen_line(6), "   cd");
    win_puts(w, "\rX");  // CR keeps the row
    EXPECT_EQ(screen_line(6), " X cd");
    // NUL and BEL leave the cursor in column 1, behind the X, and the two together ring the bell
    // once.
    win_putc(w, 0);
    win_putc(w, 7);
    EXPECT_EQ(console.bells(), 1);
    EXPECT_EQ(win_cursor_col(w), 1);
    // These seven codes are printed as glyphs. They fill screen columns 2 to 8, as the window
    // starts at column 1 and its cursor stands one further.
    for (int c : {1, 6, 11, 14, 31, 128, 255}) win_putc(w, c);
    EXPECT_EQ(character_at(6, 2), 1);
    EXPECT_EQ(character_at(6, 8), 255);
}

TEST_F(windows_test, back_space_at_left_edges) {
    int w = win_open(3, 5, 6, 20, border_none);
    win_puts(w, "x\b\b");  // top row: stays at the left edge and blanks it
    EXPECT_EQ(win_cursor_col(w), 0);
    EXPECT_EQ(screen_line(3), "");
    // The CR takes the cursor back to column 0 after the Q, so the back space has to leave the
    // row. It goes to column 15 above, the last of the window's 16 (5 to 20).
    win_puts(w, "\r\nQ\r\b");  // lower row: to the right-most cell above
    EXPECT_EQ(win_cursor_row(w), 0);
    EXPECT_EQ(win_cursor_col(w), 15);
}

TEST_F(windows_test, tab_stops_count_screen_columns) {
    // Stops are the screen columns divisible by 8, wherever the window begins. From 3 the tab goes
    // to 8. From 72 the next stop is 80, past the edge, so the cursor goes to the start of the
    // next row. From 64 it is 72, the last column of that window, and this wraps as well.
    struct case_t {
        int left, right, from, row_after, column_after;
    } cases[] = {{1, 78, 3, 0, 8}, {1, 78, 72, 1, 1}, {1, 72, 64, 1, 1}};
    for (const case_t& c : cases) {
        win_init();
        int w = win_open(2, c.left, 8, c.right, border_none);
        win_goto(w, 0, c.from - c.left);
        win_putc(w, '\t');
        EXPECT_EQ(win_cursor_row(w), c.row_after) << c.from;
        EXPECT_EQ(win_cursor_col(w) + c.left, c.column_after) << c.from;
    }
}

TEST_F(windows_test, save_and_restore_are_exact_including_border) {
    for (int row = 0; row < 25; ++row) {
        // Each row gets an attribute of its own, up to 24 * 9 = 216, and the letters shift by one
        // from row to row, so a cell restored to the wrong place is noticed.
        con_set_attribute(row * 9 % 256);
        for (int column = 0; column < 80; ++column) con_write_cell(row, column, 'A' + (row + column) % 26);
    }
    auto before = std::vector<cell>(con_screen_memory().begin(), con_screen_memory().end());
    con_set_attribute(0x1E);
    int w = win_open(1, 1, 23, 78, border_single);
    EXPECT_EQ(character_at(0, 0), 0xDA);
    EXPECT_EQ(character_at(24, 79), 0xD9);
    EXPECT_EQ(character_at(12, 0), 0xB3);
    EXPECT_EQ(attribute_at(0, 5), 0x1E);
    EXPECT_EQ(con_screen_memory()[2 * 80 + 2], blank_cell);  // inner area blank in attribute 7
    win_puts(w, "\x0c" "inside");
    win_close(w);
    EXPECT_EQ(std::vector<cell>(con_screen_memory().begin(), con_screen_memory().end()), before);
}

TEST_F(windows_test, form_feed_blanks_inner_area_only) {
    int w = win_open(5, 5, 7, 10, border_double);
    win_puts(w, "hello");
    // Set after the text is written, to show that a form feed blanks in the attribute current at
    // that moment.
    con_set_attribute(0x70);
    win_putc(w, 12);
    EXPECT_EQ(character_at(4, 4), 0xC9);
    EXPECT_EQ(character_at(5, 5), ' ');
    EXPECT_EQ(attribute_at(5, 5), 0x70);
    EXPECT_EQ(win_cursor_row(w), 0);
}

TEST_F(windows_test, writing_to_other_window_keeps_hardware_cursor_on_current) {
    int back = win_open(10, 0, 12, 79, border_none);
    int front = win_open(20, 0, 22, 79, border_none);
    // front is the current window, so the hardware cursor belongs at screen row 20 + 1 and column
    // 4. Writing to back moves only that window's own cursor.
    win_goto(front, 1, 4);
    win_puts(back, "xyz");
    EXPECT_EQ(win_cursor_col(back), 3);
    EXPECT_EQ(con_cursor_row(), 21);
    EXPECT_EQ(con_cursor_column(), 4);
}

TEST_F(windows_test, goto_outside_is_refused) {
    int w = win_open(5, 5, 7, 10, border_none);
    win_goto(w, 1, 2);
    // The window has 3 rows and 6 columns, so row 3 and column 6 are the first values outside.
    // Each is refused as a whole and the cursor stays at 1, 2.
    win_goto(w, 3, 0);
    win_goto(w, 0, 6);
    EXPECT_EQ(win_cursor_row(w), 1);
    EXPECT_EQ(win_cursor_col(w), 2);
}

TEST_F(windows_test, puts_attr_scroll_brings_line_in_temporary_attribute) {
    int w = win_open(0, 0, 0, 3, border_none);
    // The window is a single row of four cells, so the d scrolls it at once. The cell checked
    // below is part of the blank row that came in, not the letter a.
    win_puts_attr(w, "abcd", attr_reverse);
    EXPECT_EQ(attribute_at(0, 0), attr_reverse);
    EXPECT_EQ(con_state().attribute, attr_normal);
}

TEST_F(windows_test, glyphs_are_written_byte_for_byte) {
    int w = win_open(3, 10, 4, 15, border_none);
    win_puts(w, "kept");
    win_goto(w, 0, 0);
    const std::string bytes = "\a\b\t\n\f\r\x1b\xff";
    win_put_glyphs_attr(w, bytes, attr_reverse);
    EXPECT_EQ(console.bells(), 0);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Rows are six cells wide from column 10, so byte 6 lands at row 4, column 10.
        int row = 3 + static_cast<int>(i) / 6, column = 10 + static_cast<int>(i) % 6;
        SCOPED_TRACE(i);
        EXPECT_EQ(character_at(row, column), static_cast<unsigned char>(bytes[i]));
        EXPECT_EQ(attribute_at(row, column), attr_reverse);
    }
    // Wrapped at the right edge like printing characters, cursor behind the text.
    EXPECT_EQ(win_cursor_row(w), 1);
    EXPECT_EQ(win_cursor_col(w), 2);
    EXPECT_EQ(con_state().attribute, attr_normal);
}

TEST_F(windows_test, printf_cuts_long_results) {
    int w = win_open(0, 0, 24, 79, border_none);
    std::string long_text(300, 'x');
    // The bar marks the end of the full text. It lies beyond the cut and must not appear on the
    // second row.
    win_printf(w, "%s|", long_text.c_str());
    EXPECT_EQ(testing::screen_line(0), std::string(80, 'x'));
    EXPECT_EQ(testing::screen_line(1), std::string(47, 'x'));  // 127 characters in all
}

TEST_F(windows_test, slots_run_out_after_four) {
    // Window numbers run from 1 to 4, and a closed window's number is given out again: after
    // win_close(2) the next window is 2.
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(win_open(i, 0, i, 10, border_none), i);
    EXPECT_FALSE(win_slot_free());
    win_close(2);
    EXPECT_TRUE(win_slot_free());
    EXPECT_EQ(win_open(9, 0, 9, 10, border_none), 2);
}

using windows_death_test = windows_test;

TEST_F(windows_death_test, fifth_window_ends_program) {
    for (int i = 1; i <= 4; ++i) win_open(i, 0, i, 10, border_none);
    // The message goes to standard output; the death test reads standard error.
    EXPECT_EXIT(testing::run_as_main([] {
                    // Done inside the child process of the death test, so the test program's own
                    // standard output is not redirected. It has to come before win_open, which
                    // does not return here.
                    dup2(STDERR_FILENO, STDOUT_FILENO);
                    win_open(9, 0, 9, 10, border_none);
                }),
        ::testing::ExitedWithCode(2), "unable to open window\n$");
}

TEST(windows_uninitialised_death_test, open_before_init_ends_with_status_3) {
    // A re-executed process runs only this test: the layer is fresh there.
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(testing::run_as_main([] {
                    dup2(STDERR_FILENO, STDOUT_FILENO);
                    win_open(1, 1, 2, 2, border_none);
                }),
        ::testing::ExitedWithCode(3), "The window routines aren't intialized, idiot!\n$");
}

}  // namespace
}  // namespace harnex
