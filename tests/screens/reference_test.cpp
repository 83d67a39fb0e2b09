/*
 * Drives the null-modem pages, the reference texts and the menu choices that lead to them with
 * scripted keys, then reads the screen. Many checks run the keys out on purpose: the screen that
 * asks for one more key throws keys_exhausted, and what it was showing is still there to compare.
 * The fixture writes small page and help files of its own, which single tests then remove, empty
 * or overwrite.
 */
#include "screens/reference.h"

#include <string>
#include <vector>

#include "console/console.h"
#include "console/windows.h"
#include "screens/blurbs.h"
#include "shell/menu.h"
#include "support/test_support.h"

namespace harnex {
namespace {

using testing::crlf;
using testing::screen_line;
using testing::write_file;

using testing::write_indexed;

class reference_test : public testing::console_test {
protected:
    void SetUp() override {
        console_test::SetUp();
        const char* pages[] = {"one", "two", "three", "four"};
        std::string text;
        // Page 1 becomes the lines ".begin NM01", "page one" and ".NM01", so the first row on the
        // screen tells which page is showing.
        for (int n = 1; n <= 4; ++n) {
            std::string key = "NM0" + std::to_string(n);
            text += ".begin " + key + "\npage " + pages[n - 1] + "\n." + key + "\n";
        }
        write_indexed("nullmodm.txt", crlf(text));
        write_file("nullmodm.hlp", "null-modem help\r\n");
    }

    // The page shown when the keys have run out.
    std::string page_after(std::initializer_list<int> keys) {
        win_init();
        console.push_keys(keys);
        EXPECT_THROW(show_null_modem_pages(), keys_exhausted);
        return screen_line(0);
    }
};

TEST_F(reference_test, null_modem_pages_turn_as_a_ring) {
    EXPECT_EQ(page_after({}), "page one");
    for (int back : {int(key_up), int(key_left), int(key_backspace)})
        EXPECT_EQ(page_after({back}), "page four") << back;
    // From page one, three steps back pass four and three and stop at two.
    EXPECT_EQ(page_after({key_up, key_up, key_backspace}), "page two");
    EXPECT_EQ(page_after({key_enter, key_right, key_down, key_page_down}), "page one");
    // Ordinary letters turn forward too: one, two, three.
    EXPECT_EQ(page_after({'a', 'Z'}), "page three");
    EXPECT_EQ(page_after({key_down, key_down, key_f1}), "null-modem help");
    // The x closes the help and is not taken as a page turn, or this would show page four.
    EXPECT_EQ(page_after({key_down, key_down, key_f1, 'x'}), "page three");

    win_init();
    console.push_keys({key_down, key_esc});
    EXPECT_EQ(show_null_modem_pages(), 0);
}

TEST_F(reference_test, null_modem_pages_without_their_files) {
    std::filesystem::remove("nullmodm.x");
    EXPECT_EQ(page_after({key_down}), "Cannot find index file.  Please contact your vendor.");
    // An index that exists but is empty gives a blank first row, not the message above, and the
    // pages still wait for keys.
    write_file("nullmodm.x", "");
    EXPECT_EQ(page_after({key_down}), "");
}

TEST_F(reference_test, reference_text_takes_f1_any_number_of_times) {
    write_file("rs232.txt", "the standard\r\n");
    write_file("rs232.hlp", "its help\r\n");
    win_puts(main_window, "beneath");
    // Each F1 opens the help and the letter after it closes only the help, so the text is still
    // there to take c.
    console.push_keys({key_f1, 'a', key_f1, 'b', 'c'});
    show_reference_text("rs232.txt", 5);  // 'c' ends it
    EXPECT_EQ(console.keys_left(), 0u);
    EXPECT_EQ(screen_line(0), "beneath");
    EXPECT_EQ(win_current(), main_window);

    console.push_keys({key_f1});
    EXPECT_THROW(show_reference_text("rs232.txt", 5), keys_exhausted);
    EXPECT_EQ(screen_line(0), "its help");
    // The throw above left the help on the screen, so the next check starts from a fresh one.
    win_init();
    EXPECT_THROW(show_reference_text("gone.txt", 5), keys_exhausted);
    EXPECT_EQ(screen_line(0), "File gone.txt is missing.  Please contact your vendor.");
}

TEST_F(reference_test, menu_choices_show_their_texts_and_help) {
    write_file("blurbs.txt", crlf("A blurb\n..\n"));
    load_blurbs();
    struct case_t {
        int choice;
        const char* text;  // written as "<name> shown"; none for the pages
        const char* first_line;
        const char* help;
    } cases[] = {
        {3, nullptr, "page one", "nullmodm.hlp"},
        {4, "rs232.txt", "rs232.txt shown", "rs232.hlp"},
        {5, "centron.txt", "centron.txt shown", "centron.hlp"},
        {6, "ibmpara.txt", "ibmpara.txt shown", "ibmpara.hlp"},
        {7, "mod2db25.txt", "mod2db25.txt shown", "mod2db25.hlp"},
    };
    for (const case_t& c : cases) {
        if (c.text != nullptr) write_file(c.text, std::string(c.text) + " shown\r\n");
        // For choice 3 this replaces the help that SetUp wrote.
        write_file(c.help, std::string(c.help) + " shown\r\n");
        win_init();
        EXPECT_THROW(dispatch_choice(c.choice), keys_exhausted);
        EXPECT_EQ(screen_line(0), c.first_line);
        win_init();
        console.push_keys({key_f1});
        EXPECT_THROW(dispatch_choice(c.choice), keys_exhausted);
        EXPECT_EQ(screen_line(0), std::string(c.help) + " shown");
    }
    win_init();
    EXPECT_THROW(dispatch_choice(8), keys_exhausted);
    // 33 blanks and the 14 characters of the title leave 33 of the 80 columns: the title is
    // centred.
    EXPECT_EQ(screen_line(0), std::string(33, ' ') + "Product Blurbs");
    EXPECT_EQ(screen_line(3), std::string(25, ' ') + "F1      1.  A blurb");
}

}  // namespace
}  // namespace harnex
