/*
 * Shows text files in a window and reads the emulated screen back row by row. Each test writes a
 * file into the test's folder, calls show_text_file with a window and a starting column, then
 * compares screen rows, the cursor or the return value. The calls share the screen and the cursor,
 * so text starts where the last output left the cursor unless win_init or win_goto runs first.
 */
#include "text/text_file.h"

#include <string>

#include "console/windows.h"
#include "support/test_support.h"

namespace harnex {
namespace {

using testing::crlf;
using testing::screen_line;
using testing::write_file;

class text_file_test : public testing::console_test {};

// A piece of 99 wraps at column 80 into rows of 80 and 19. With 98 letters the line end still fits
// the piece. With 99 the piece is full before the line end, which then arrives alone and shows as
// an empty row.
TEST_F(text_file_test, long_lines_arrive_in_pieces_of_99) {
    // CR LF and plain LF files show the same: a CR LF pair reads as one line end.
    std::string text = std::string(98, 'a') + "\n" + std::string(99, 'b') + "\n" +
                       std::string(150, 'c') + "\nend";
    for (const std::string& bytes : {crlf(text), text}) {
        // Both passes expect their text from row 0, so the second must not go on below the first.
        win_init();
        write_file("long.txt", bytes);
        EXPECT_EQ(show_text_file("long.txt", main_window, 0), 1);
        const std::string expected[] = {
            std::string(80, 'a'), std::string(18, 'a'),                // 98: whole
            std::string(80, 'b'), std::string(19, 'b'), "",            // 99: then an empty line
            std::string(80, 'c'), std::string(19, 'c'), std::string(51, 'c'),  // 99 + 51
            "end",                                                      // no line end
            "",
        };
        for (int row = 0; row < 10; ++row) EXPECT_EQ(screen_line(row), expected[row]) << row;
        // Nine rows are filled, 0 to 8, and the line end after "end" puts the cursor on row 9.
        EXPECT_EQ(win_cursor_row(main_window), 9);
    }
}

TEST_F(text_file_test, lines_start_at_the_column_and_stop_at_a_carriage_return) {
    write_file("cr.txt", "one\r\ntwo\rhidden\r\n\r\nthree");
    win_goto(main_window, 2, 40);  // lines go on from the cursor's row
    show_text_file("cr.txt", main_window, 5);
    EXPECT_EQ(screen_line(2), "     one");
    EXPECT_EQ(screen_line(3), "     two");
    EXPECT_EQ(screen_line(4), "");
    EXPECT_EQ(screen_line(5), "     three");
}

TEST_F(text_file_test, scrolls_without_paging) {
    std::string text;
    for (int i = 1; i <= 30; ++i) text += "line " + std::to_string(i) + "\r\n";
    write_file("thirty.txt", text);
    int window = win_open(0, 0, 24, 79, border_none);
    show_text_file("thirty.txt", window, 0);
    EXPECT_EQ(screen_line(0), "line 7");
    EXPECT_EQ(screen_line(23), "line 30");
    EXPECT_EQ(screen_line(24), "");
}

TEST_F(text_file_test, missing_and_empty_files) {
    EXPECT_EQ(show_text_file("sub/Missing.HLP", main_window, 0), 0);
    EXPECT_EQ(screen_line(0), "File sub/Missing.HLP is missing.  Please contact your vendor.");
    EXPECT_EQ(win_cursor_row(main_window), 1);
    write_file("empty.txt", "");
    // An empty file still counts as shown, so the result is 1, and the cursor stays on row 1,
    // where the missing-file message left it.
    EXPECT_EQ(show_text_file("empty.txt", main_window, 0), 1);
    EXPECT_EQ(win_cursor_row(main_window), 1);
    EXPECT_EQ(win_cursor_col(main_window), 0);
}

}  // namespace
}  // namespace harnex
