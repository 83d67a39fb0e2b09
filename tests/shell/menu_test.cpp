/*
 * Runs the main menu on scripted keys, checking which keys leave it, what it draws and that the
 * choice last made is highlighted when it is next shown.
 */
#include "shell/menu.h"

#include "console/console.h"
#include "console/windows.h"
#include "support/test_support.h"

namespace harnex {
namespace {

using testing::attribute_at;
using testing::screen_line;

class menu_test : public testing::console_test {};

TEST_F(menu_test, main_menu_draws_and_exits) {
    // Esc has to come last, because the checks below the loop read the screen its run leaves.
    for (int exit_key : {int('0'), int(key_f10), int(key_esc)}) {
        win_init();
        console.push_keys({exit_key});
        EXPECT_EQ(main_menu(), 0);
    }
    // Esc leaves the menu on the screen; the others clear it first.
    EXPECT_EQ(screen_line(4), std::string(30, ' ') + "Main Menu");
    EXPECT_EQ(screen_line(6), std::string(25, ' ') + "F1     1.  Product Interfaces");
    EXPECT_EQ(screen_line(15), std::string(25, ' ') + "ESC        Exit Program");
    EXPECT_EQ(screen_line(0).substr(0, 12), "Harnex V1.03");
}

TEST_F(menu_test, main_menu_remembers_last_choice) {
    console.push_keys({key_down, key_down, key_down, key_down, key_down, key_down, key_down,
                       key_down, key_down, key_enter});  // item 10: the exit
    EXPECT_EQ(main_menu(), 0);
    console.push_keys({key_esc});
    main_menu();
    // Item 1 is on row 6, so item 10, nine steps down, is on row 15.
    EXPECT_EQ(attribute_at(15, 25), attr_reverse);
}

}  // namespace
}  // namespace harnex
