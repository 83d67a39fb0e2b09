// The cable design from the main menu: the two picks, the header over the
// design, the tables' messages, F1 and the key that ends the screen.
#include "screens/cable.h"

#include <string>
#include <vector>

#include "console/console.h"
#include "console/windows.h"
#include "domain/port_fixture.h"
#include "shell/menu.h"
#include "storage/database.h"
#include "support/test_support.h"

namespace harnex {
namespace {

using namespace harnex::testing;

// The three lines that end the screen, from the top down. The cursor is expected to rest right
// behind closing[2], so its length matters as well as its text.
const std::string closing[] = {
    "Press P to print this cable design.",
    "Press any other key to continue or press F1 for special notes on connections",
    "involving modems to computers or synchronous connections.",
};

// Both ends are included, so a message of n lines at the top is read with screen_lines(0, n - 1).
std::vector<std::string> screen_lines(int from, int to) {
    std::vector<std::string> lines;
    for (int row = from; row <= to; ++row) lines.push_back(screen_line(row));
    return lines;
}

class cable_test : public console_test {
protected:
    // win_init comes first so that each call draws from row 0, whatever an earlier call left
    // behind. The key has to be queued before the call, because show_cable_design waits for one
    // and returns it; x is neither P nor F1, so it ends the screen at once.
    int show(const device_record& first, const device_record& second) {
        win_init();
        console.push_keys({'x'});
        return show_cable_design(first, second, main_window);
    }
};

// Each name is centred in a half of 35 columns, and an odd blank goes to its right. Modem6 leaves
// 29 blanks, 14 before it and 15 after; Printer-10 leaves 25, so 12 come before it and the gap
// between the names is 15 + 12. Two names of 35 characters meet without a gap.
TEST_F(cable_test, header_centres_each_name_in_its_half) {
    const std::string a35(35, 'A'), b35(35, 'B');
    struct case_t {
        const char* left;
        const char* right;
        std::string row;
    } cases[] = {
        {"Modem6", "Printer-10",
         std::string(14, ' ') + "Modem6" + std::string(15 + 12, ' ') + "Printer-10"},
        {"  Modem6 ", " Printer-10  ",  // trimmed first
         std::string(14, ' ') + "Modem6" + std::string(15 + 12, ' ') + "Printer-10"},
        {a35.c_str(), b35.c_str(), a35 + b35},
        {"", "Right", std::string(35 + 15, ' ') + "Right"},
        {"    ", "Right", std::string(35 + 15, ' ') + "Right"},
        {"Left", "", std::string(15, ' ') + "Left"},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.row);
        device_record computer = pc_db25(), printer = xon_printer();
        set_field(computer.product, c.left);
        set_field(printer.product, c.right);
        // The computer is expected on the left in both orders, so the layout must not follow the
        // order of the arguments.
        for (const bool printer_first : {false, true}) {
            EXPECT_EQ(printer_first ? show(printer, computer) : show(computer, printer), 'x');
            EXPECT_EQ(screen_row(0), c.row + std::string(80 - c.row.size(), ' '));
            for (int column = 0; column < screen_columns; ++column)
                ASSERT_EQ(attribute_at(0, column), attr_normal) << column;
        }
    }
}

// Records without pins: no cable can serve them, so the tables' message
// stands, then the reasons, then the closing lines.
TEST_F(cable_test, pairs_that_give_a_message) {
    const std::vector<std::string> bad_first = {
        "The first device you selected is not stored in the data base",
        "properly.  Please consult your dealer."};
    const std::vector<std::string> bad_second = {
        "The second device you selected is not stored in the data base",
        "properly.  Please consult your dealer."};
    const std::vector<std::string> unknown = {
        "Sorry, but we are unable to hook up that at this time.", "Please consult your dealer."};
    // The rows mark out which codes are accepted. T15 still passes, while the numbers 00, 16, 17
    // and -1 count as a device stored wrongly, and so does a blank code. X01 and x01 pass that
    // check and end in the unknown message instead.
    struct case_t {
        const char* first;
        const char* second;
        std::vector<std::string> message;
    } cases[] = {
        {"C13", "C13",
         {"There are not enough control signals present to allow the",
          "interface to function properly.  Please consult your vendor", "for advice."}},
        {"P01", "T15", {"We are sorry but that configuration cannot be cabled", "together."}},
        {"X01", "P01", unknown},
        {"C01", "x01", unknown},
        {"   ", "P01", bad_first},
        {"C00", "P01", bad_first},
        {"C17", "P01", bad_first},
        {"M16", "P01", bad_first},
        {"C-1", "P01", bad_first},
        {"C01", "P16", bad_second},
        {"C01", "T00", bad_second},
        {"C01", "   ", bad_second},
        {"P16", "C17", bad_first},  // both bad: the first only
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(std::string(c.first) + "|" + c.second);
        device_record first = make_record("One", "First"), second = make_record("Two", "Second");
        set_field(first.pin_config, c.first);
        set_field(second.pin_config, c.second);
        EXPECT_EQ(show(first, second), 'x');
        const int rows = static_cast<int>(c.message.size());
        EXPECT_EQ(screen_lines(0, rows - 1), c.message);
        // The number of rows the reasons take is not fixed here, so the end is found by walking up
        // over the empty rows at the bottom.
        int last = screen_rows - 1;
        while (last > 0 && screen_line(last).empty()) --last;
        EXPECT_EQ(screen_lines(last - 3, last),
                  (std::vector<std::string>{"", closing[0], closing[1], closing[2]}));
    }
}

class design_cable_test : public cable_test {
protected:
    void SetUp() override {
        cable_test::SetUp();
        device_record computer = pc_db25();
        // 47 characters, 12 more than half of the header holds, so that the cut can be seen.
        set_field(computer.product, std::string(35, 'c') + "cut off here");
        device_record printer = xon_printer();
        set_field(printer.product, "Printer");
        testing::write_database({computer, printer});
        ASSERT_TRUE(db_open());
        write_file("design.hlp", "design help\r\n");
    }
};

TEST_F(design_cable_test, two_picks_then_the_design_with_help_on_f1) {
    // Down and Enter pick the printer, the second record; the next Enter picks the first. The
    // letter after each F1 closes the help, so a and b must not end the design, and z becomes the
    // result.
    console.push_keys({key_down, key_enter, key_enter, key_f1, 'a', key_f1, 'b', 'z'});
    EXPECT_EQ(design_cable(), 'z');
    EXPECT_EQ(console.keys_left(), 0u);
    // The printer was picked first: the computer, its name cut at 35, goes left.
    EXPECT_EQ(screen_row(0).substr(0, 35), std::string(35, 'c'));
    // Seven letters leave 28 of the 35 columns blank, 14 on each side.
    EXPECT_EQ(screen_line(0).substr(35), std::string(14, ' ') + "Printer");
    int last = screen_rows - 1;
    while (last > 0 && screen_line(last).empty()) --last;
    EXPECT_EQ(screen_line(last), closing[2]);
    EXPECT_EQ(win_cursor_row(main_window), last);
    EXPECT_EQ(win_cursor_col(main_window), static_cast<int>(closing[2].size()));
}

TEST_F(design_cable_test, cancelled_picks_show_nothing) {
    console.push_keys({key_esc});
    EXPECT_EQ(design_cable(), 0);
    EXPECT_EQ(screen_line(0), "Select the FIRST device to hook up:");

    // A fresh screen puts the next prompt on row 0 again.
    win_init();
    console.push_keys({key_enter, key_esc});
    EXPECT_EQ(design_cable(), 0);
    EXPECT_EQ(screen_line(0), "Select the SECOND device to hook up:");
    EXPECT_EQ(console.keys_left(), 0u);

    win_init();
    // No keys are left, so the first wait for one throws and leaves the prompt standing. Choices
    // count from 0 here.
    EXPECT_THROW(dispatch_choice(2), keys_exhausted);  // main-menu choice 3
    EXPECT_EQ(screen_line(0), "Select the FIRST device to hook up:");
}

}  // namespace
}  // namespace harnex
