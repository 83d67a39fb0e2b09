/*
 * Checks the product blurbs: reading their titles from blurbs.txt, the menu that offers them, the
 * display of one blurb and the choice of a random one. Each test writes its own blurbs.txt, calls
 * load_blurbs to take in the titles, queues the keys that the screens will wait for, and then
 * reads the result off the screen. The order matters: titles count only once loaded, and a screen
 * that waits with no key queued throws keys_exhausted.
 */
#include "screens/blurbs.h"

#include <string>
#include <vector>

#include "console/console.h"
#include "console/windows.h"
#include "shell/startup.h"
#include "support/test_support.h"

namespace harnex {
namespace {

using testing::attribute_at;
using testing::crlf;
using testing::screen_line;
using testing::write_file;

// blurbs.txt with the given title lines, ".." and one section per body.
void write_blurbs(const std::string& titles, int sections) {
    // The titles must end with a line end of their own, or ".." joins the last one and no longer
    // ends the list.
    std::string text = titles + "..\r\n";
    for (int n = 1; n <= sections; ++n) {
        std::string key = "BLURB" + std::string(n < 10 ? "0" : "") + std::to_string(n);
        text += crlf(".begin " + key + "\nthis is blurb " + std::to_string(n) + "\n." + key + "\n");
    }
    testing::write_indexed("blurbs.txt", text);
}

std::string numbered_titles(int count) {
    std::string titles;
    for (int n = 1; n <= count; ++n) titles += "Title " + std::to_string(n) + "\r\n";
    return titles;
}

class blurbs_test : public testing::console_test {
protected:
    // The menu's rows from row 3, as shown after Esc.
    std::vector<std::string> menu_rows(int count) {
        console.push_keys({key_esc});
        EXPECT_EQ(show_blurbs(0), 1);
        std::vector<std::string> rows;
        // The item text starts at column 25. substr throws on a shorter row, so count must not go
        // beyond the menu's rows.
        for (int row = 3; row < 3 + count; ++row) rows.push_back(screen_line(row).substr(25));
        return rows;
    }
};

// With its line end the 37-byte title fills one read of 39 exactly. The 38-byte one leaves "\n"
// and the 39-byte one "\r\n" for the next read, each giving an empty title; the 45-byte one splits
// into 39 and 6. Five lines thus load as eight titles.
TEST_F(blurbs_test, titles_are_read_39_bytes_at_a_time) {
    std::string t37(37, 'a'), t38(38, 'b'), t39(39, 'c'), t45(45, 'd');
    write_blurbs(t37 + "\r\n" + t38 + "\r\n" + t39 + "\r\n" + t45 + "\r\nlast", 0);
    EXPECT_EQ(load_blurbs(), 8);
    EXPECT_EQ(menu_rows(9), (std::vector<std::string>{
                                "F1      1.  " + t37,
                                "F2      2.  " + t38,
                                "F3      3.",  // the rest of the line end
                                "F4      4.  " + t39,
                                "F5      5.",
                                "F6      6.  " + std::string(39, 'd'),
                                "F7      7.  dddddd",
                                "F8      8.  last..",  // no line end: ".." joins the title
                                "ESC        Return to Main Menu",
                            }));
    EXPECT_EQ(screen_line(0), std::string(33, ' ') + "Product Blurbs");
}

TEST_F(blurbs_test, no_titles_or_no_file_loads_nothing) {
    write_blurbs(numbered_titles(2), 0);
    EXPECT_EQ(load_blurbs(), 2);
    // A line that only begins with ".." ends the list too, so the title after it is not read. The
    // 2 loaded before shows that each load starts its count afresh.
    write_file("blurbs.txt", "..anything\r\nTitle\r\n");
    EXPECT_EQ(load_blurbs(), 0);
    std::filesystem::remove("blurbs.txt");
    EXPECT_EQ(load_blurbs(), 0);
}

TEST_F(blurbs_test, twelve_titles_give_ten_and_an_eleventh_item) {
    write_blurbs(numbered_titles(12), 10);
    EXPECT_EQ(load_blurbs(), 10);
    EXPECT_EQ(menu_rows(11).back(), "ESC        Return to Main Menu");
    EXPECT_EQ(screen_line(12).substr(25), "F10    10.  Title 10");

    // Both '0' and F10 pick the tenth item; 'x' then ends the blurb's own wait.
    for (int pick : {int('0'), int(key_f10)}) {
        console.push_keys({pick, 'x'});
        show_blurbs(0);
        EXPECT_EQ(screen_line(0), "this is blurb 10");
    }
    // The return item, reached by Down only, shows nothing; the next visit
    // highlights it. Esc then keeps that highlight.
    console.push_keys({key_down, key_down, key_down, key_down, key_down, key_down, key_down,
                       key_down, key_down, key_down, key_enter});
    show_blurbs(0);
    EXPECT_EQ(screen_line(0), std::string(33, ' ') + "Product Blurbs");
    for (int visit = 0; visit < 2; ++visit) {
        console.push_keys({key_esc});
        show_blurbs(0);
        // Row 13 is the eleventh item, 3 + 10; row 3 is the first.
        EXPECT_EQ(attribute_at(13, 25), attr_reverse);
        EXPECT_EQ(attribute_at(3, 25), attr_normal);
    }
    EXPECT_EQ(console.keys_left(), 0u);
}

TEST_F(blurbs_test, show_blurb_clears_and_returns_the_key) {
    write_blurbs(numbered_titles(3), 2);
    load_blurbs();
    win_puts(main_window, "old text");
    // A function key, to show that the key comes back unchanged.
    console.push_keys({key_f1 + 4});
    EXPECT_EQ(show_blurb(2), key_f1 + 4);
    EXPECT_EQ(screen_line(0), "this is blurb 2");
    EXPECT_EQ(screen_line(1), "");
    // A title without a section gives an empty screen.
    console.push_keys({'x'});
    show_blurb(3);
    EXPECT_EQ(testing::screen_text(), std::string(25, '\n'));
    // The titles are already loaded, so the message shows that the index is looked for at each
    // display.
    std::filesystem::remove("blurbs.x");
    console.push_keys({'x'});
    show_blurb(1);
    EXPECT_EQ(screen_line(0), "Cannot find index file.  Please contact your vendor.");
}

TEST_F(blurbs_test, generator_and_random_choice) {
    // The expected values fit state * 214013 + 2531011 with bits 16 to 30 as the result: seed 1
    // gives 2745024, and 2745024 >> 16 is 41.
    blurb_seed(1);
    EXPECT_EQ(blurb_next_random(), 41);
    EXPECT_EQ(blurb_next_random(), 18467);
    EXPECT_EQ(blurb_next_random(), 6334);
    blurb_seed(1234);
    EXPECT_EQ(blurb_next_random(), 4068);
    blurb_seed(0xFFFF);
    for (int i = 0; i < 1000; ++i) {
        int r = blurb_next_random();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, 32767);
    }

    // Seeded afresh from the clock for every random blurb: seed 1 draws 41,
    // seed 2 draws 45; with three titles they show blurbs 3 and 1.
    write_blurbs(numbered_titles(3), 3);
    load_blurbs();
    // The blurb is the draw modulo the number of titles, plus 1: 41 % 3 + 1 = 3 and 45 % 3 + 1 =
    // 1. A generator running on from seed 1 would draw 18467 next and show blurb 3 again.
    for (auto [seed, shown] : {std::pair{1, 3}, std::pair{2, 1}, std::pair{1, 3}}) {
        console.set_clock_seed(static_cast<std::uint16_t>(seed));
        console.push_keys({'x'});
        EXPECT_EQ(show_blurbs(1), 1);
        EXPECT_EQ(screen_line(0), "this is blurb " + std::to_string(shown)) << seed;
    }
    // With a single title, whatever is drawn must lead to blurb 1.
    write_blurbs(numbered_titles(1), 1);
    load_blurbs();
    console.set_clock_seed(2);
    console.push_keys({'x'});
    show_blurbs(1);
    EXPECT_EQ(screen_line(0), "this is blurb 1");
}

TEST_F(blurbs_test, title_screen_is_followed_by_a_random_blurb) {
    write_blurbs(numbered_titles(1), 1);
    load_blurbs();
    console.push_keys({'k'});  // ends the title screen's wait; the blurb then waits
    // The exception comes from the blurb's wait and leaves the screen as drawn, so the blurb can
    // still be read from it.
    EXPECT_THROW(show_title(), keys_exhausted);
    EXPECT_EQ(screen_line(0), "this is blurb 1");
}

}  // namespace
}  // namespace harnex
