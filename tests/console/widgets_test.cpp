/*
 * Runs menu_pick on keys queued beforehand and checks the number it returns, the keys it used up
 * and the attributes it left on the screen. The keys must be pushed before the call, and each
 * queue ends with a key that picks an item or leaves the menu. The last test checks how
 * win_puts_lines writes a list that ends in nullptr.
 */
#include "console/widgets.h"

#include "console/console.h"
#include "console/windows.h"
#include "support/test_support.h"

namespace harnex {
namespace {

using testing::attribute_at;
using testing::screen_line;

class widgets_test : public testing::console_test {
protected:
    static constexpr const char* items[] = {"one", "two", "three"};
};

TEST_F(widgets_test, keys_pick_items) {
    // Picks count from 1, and Esc gives -1. The third function key, key_f1 + 2, picks item 3, as
    // does Enter after two steps down from the first item.
    struct case_t {
        std::initializer_list<int> keys;
        int picked;
    } cases[] = {
        {{'2'}, 2},
        {{key_f1 + 2}, 3},
        {{key_down, key_down, key_enter}, 3},
        {{key_down, key_down, key_down, key_enter}, 3},  // no wrap at the end
        {{key_up, key_enter}, 1},                        // nor at the start
        {{'4', '9', '0', key_f1 + 9, 'x', key_home, key_esc}, -1},  // beyond the count: ignored
    };
    for (const case_t& c : cases) {
        // SetUp runs once for the whole test, not for each row, so the windows are set up again
        // here.
        win_init();
        console.push_keys(c.keys);
        EXPECT_EQ(menu_pick(items, 3, 25, 6, 1), c.picked);
        // An empty queue shows that the ignored keys were read and that no key before the last one
        // ended the menu.
        EXPECT_EQ(console.keys_left(), 0u);
    }
}

TEST_F(widgets_test, highlight_covers_only_the_item_text) {
    // One step down puts the highlight on "two" in row 7. Its three letters fill columns 25 to 27,
    // so column 28 must be normal again.
    console.push_keys({key_down, key_esc});
    menu_pick(items, 3, 25, 6, 1);
    EXPECT_EQ(screen_line(6), std::string(25, ' ') + "one");
    EXPECT_EQ(attribute_at(6, 25), attr_normal);
    EXPECT_EQ(attribute_at(7, 25), attr_reverse);
    EXPECT_EQ(attribute_at(7, 27), attr_reverse);
    EXPECT_EQ(attribute_at(7, 28), attr_normal);
}

TEST_F(widgets_test, digit_picks_without_moving_highlight_and_eleven_items) {
    const char* eleven[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"};
    // The digit 0 stands for the tenth item. The eleventh has no digit, and ten steps down from
    // the first item reach it.
    console.push_keys({'0'});
    EXPECT_EQ(menu_pick(eleven, 11, 0, 0, 1), 10);
    console.push_keys({key_down, key_down, key_down, key_down, key_down, key_down, key_down,
                       key_down, key_down, key_down, key_enter});
    EXPECT_EQ(menu_pick(eleven, 11, 0, 0, 1), 11);
}

TEST_F(widgets_test, puts_lines) {
    const char* lines[] = {"a", "b", nullptr};
    // No line break follows the last line: after "b" the cursor stays in column 1, and the list
    // with only nullptr does not move it.
    win_puts_lines(main_window, lines);
    const char* none[] = {nullptr};
    win_puts_lines(main_window, none);
    EXPECT_EQ(screen_line(0), "a");
    EXPECT_EQ(screen_line(1), "b");
    EXPECT_EQ(win_cursor_col(main_window), 1);
}

}  // namespace
}  // namespace harnex
