#include "screens/editor.h"

#include <cstring>

#include "console/console.h"
#include "console/windows.h"
#include "support/test_support.h"

namespace harnex {
namespace {

using testing::screen_line;
using testing::screen_row;

// A field of 4 cells at row 5, column 10 of the main window.
class editor_test : public testing::console_test {
protected:
    // Starts the field holding the text; guard bytes follow its 5 bytes.
    void edit(const char* text) {
        std::memset(buffer, 'G', sizeof buffer);
        std::strcpy(buffer, text);
        win_goto(main_window, 5, 10);
        edit_field(buffer, 4, main_window);
    }
    std::string cells() const { return screen_row(5).substr(10, 4); }

    char buffer[7];
};

// The field as it stands while the editor waits for the next key.
TEST_F(editor_test, draws_types_over_and_deletes) {
    struct case_t {
        const char* text;
        std::initializer_list<int> keys;
        const char* cells;
        int cursor;
        int bells;
    } cases[] = {
        {"AB", {}, "AB__", 0, 0},
        {"AB", {'X'}, "XB__", 1, 0},
        {"AB", {key_right, key_right, key_backspace}, "A___", 1, 0},
        {"AB", {key_backspace}, "B___", 0, 0},
        {"AB", {127}, "B___", 0, 0},
        {"", {key_backspace, key_delete}, "____", 0, 0},
        {"AB", {key_right, key_right, key_delete}, "AB__", 2, 0},
        {"ABCD", {key_right, key_delete}, "ACD_", 1, 0},
        // full: any further key but the working ones rings the bell
        {"", {'W', 'X', 'Y', 'Z', 'Q', key_home, key_tab, key_delete}, "WXYZ", 4, 3},
        {"WXYZ", {key_right, key_right, key_right, key_right, key_left}, "WXYZ", 3, 0},
        // code page 437 letters and signs are typed like ASCII
        {"", {0x80, 0x82, 0xAF, 0xE0}, "\x80\x82\xAF\xE0", 4, 0},
        {"", {0xFE, 'x'}, "\xFEx__", 2, 0},
        // box drawing and keys without an action are not stored; 255 (a
        // character without a code page 437 byte, or an unknown key) rings
        {"AB", {0xB0, 0xC7, 0xDF, key_insert, key_f1 + 1, key_home}, "AB__", 0, 0},
        {"AB", {key_other, 'X', key_other}, "XB__", 1, 2},
        {"", {key_f1}, "____", 0, 0},  // help topic 0: F1 does nothing
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.cells);
        win_init();
        int bells = console.bells();
        console.push_keys(c.keys);
        EXPECT_THROW(edit(c.text), keys_exhausted);
        EXPECT_EQ(cells(), c.cells);
        EXPECT_EQ(con_cursor_row(), 5);
        EXPECT_EQ(con_cursor_column(), 10 + c.cursor);
        EXPECT_EQ(console.bells() - bells, c.bells);
    }
}

TEST_F(editor_test, finishing_keys_and_the_final_text) {
    struct case_t {
        const char* text;
        std::initializer_list<int> keys;
        const char* result;
        int last;
    } cases[] = {
        {"AB", {'X', key_enter}, "XB", key_enter},
        {"AB", {key_right, key_right, 'C', key_enter}, "ABC", key_enter},
        {"AB", {key_right, key_right, key_right}, "AB", key_ctrl_right},
        {"", {'a', 'b', 'c', 'd', key_right}, "abcd", key_ctrl_right},
        {"AB", {key_left}, "AB", key_ctrl_left},
        {"AB", {key_right, key_left, key_left}, "AB", key_ctrl_left},
        {"AB", {'Z', key_up}, "ZB", key_up},
        {"AB", {key_down}, "AB", key_down},
        {"AB", {'Z', key_esc}, "ZB", key_esc},
        {"AB", {key_ctrl_c}, "AB", key_ctrl_c},
        {"AB", {key_line_feed}, "AB", key_line_feed},
        {"AB", {key_ctrl_right}, "AB", key_ctrl_right},
        {"AB", {key_ctrl_left}, "AB", key_ctrl_left},
        {"ABCD", {key_delete, key_delete, key_delete, key_delete, key_delete, key_enter}, "",
         key_enter},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.result);
        console.push_keys(c.keys);
        edit(c.text);
        EXPECT_EQ(console.keys_left(), 0u);
        EXPECT_STREQ(buffer, c.result);
        EXPECT_EQ(buffer[5], 'G');
        EXPECT_EQ(buffer[6], 'G');
        EXPECT_EQ(last_key, c.last);
        EXPECT_EQ(cells(), (std::string(c.result) + "    ").substr(0, 4));
        EXPECT_EQ(con_cursor_column(), 14);  // behind the field
    }
}

TEST_F(editor_test, characters_beyond_ascii_are_stored_as_their_code_page_437_bytes) {
    // "Café Müller" with é and ü as the decoder gives them; the euro sign
    // typed between (255) rings and leaves no trace.
    console.push_text("Caf\x82 M\xff\x81ller\r");
    char name[21] = {};
    win_goto(main_window, 2, 0);
    edit_field(name, 20, main_window);
    EXPECT_STREQ(name, "Caf\x82 M\x81ller");
    EXPECT_EQ(console.bells(), 1);
    EXPECT_EQ(screen_line(2), "Caf\x82 M\x81ller");
}

TEST_F(editor_test, f1_shows_the_help_topic_and_editing_goes_on) {
    help_topic = 1;
    // The help: a key after its text, then "no list".
    console.push_keys({'X', key_f1, ' ', key_enter, 'Y', key_enter});
    edit("AB");
    EXPECT_EQ(console.keys_left(), 0u);
    EXPECT_STREQ(buffer, "XY");
    EXPECT_EQ(cells(), "XY  ");
    EXPECT_EQ(win_current(), main_window);
}

TEST_F(editor_test, prompt_line_repeats_until_long_enough) {
    console.push_keys({'a', key_enter, key_right, 'b', key_enter});
    char* answer = prompt_line(main_window, "Name? ", 2, 4);
    EXPECT_EQ(answer, answer_buffer);
    EXPECT_STREQ(answer, "ab");
    EXPECT_EQ(screen_line(0), "Name? a");
    EXPECT_EQ(screen_line(1), "That is too short.  It must be at least 2 letters long.");
    EXPECT_EQ(screen_line(2), "Name? ab");
    EXPECT_EQ(win_cursor_row(main_window), 3);
    EXPECT_EQ(win_cursor_col(main_window), 0);

    // Each call starts empty; Esc ends the answer as Enter does.
    for (int key : {int(key_enter), int(key_esc)}) {
        console.push_keys({key});
        EXPECT_STREQ(prompt_line(main_window, "Again? ", 0, 4), "");
    }
    EXPECT_EQ(console.keys_left(), 0u);
}

}  // namespace
}  // namespace harnex
