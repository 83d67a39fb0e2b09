#include "screens/cable.h"

#include <algorithm>
#include <string>
#include <vector>

#include "storage/database.h"
#include "support/record_fixture.h"
#include "console/console.h"
#include "console/windows.h"
#include "shell/menu.h"
#include "support/test_support.h"
#include "tooling/index_builder.h"

namespace harnex {
namespace {

using testing::attribute_at;
using testing::crlf;
using testing::make_record;
using testing::screen_line;
using testing::screen_row;
using testing::set_field;
using testing::write_file;

const std::string indent(21, ' ');
const std::string closing[] = {
    "Press Shift-PrtSc for a printout of this cable design.",
    "Press any key to continue or press F1 for special notes on connections",
    "involving modems to computers or synchronous connections.",
};

// hookup.txt with sections G01 to G73, each naming itself, and its index
// without the keys given.
void write_hookup(const std::vector<std::string>& left_out = {}) {
    std::string text;
    for (int n = 1; n <= 73; ++n) {
        std::string key = std::string(n < 10 ? "G0" : "G") + std::to_string(n);
        text += ".begin " + key + "\ndiagram " + key + "\nsecond line\n." + key + "\n";
    }
    text = crlf(text);
    result<std::vector<index_entry>> entries = find_sections(text);
    ASSERT_TRUE(entries) << entries.error();
    std::vector<index_entry> kept;
    for (const index_entry& entry : *entries)
        if (std::find(left_out.begin(), left_out.end(), entry.key) == left_out.end())
            kept.push_back(entry);
    write_file("hookup.txt", text);
    write_file("hookup.x", encode_index(kept));
}

std::vector<std::string> screen_lines(int from, int to) {
    std::vector<std::string> lines;
    for (int row = from; row <= to; ++row) lines.push_back(screen_line(row));
    return lines;
}

class cable_test : public testing::console_test {
protected:
    void SetUp() override {
        console_test::SetUp();
        write_hookup();
    }

    int show(const char* first_code, const char* second_code, const char* first_name = "First",
             const char* second_name = "Second") {
        win_init();
        return show_hookup(first_code, second_code, first_name, second_name, main_window);
    }
};

TEST_F(cable_test, pairs_find_their_diagrams) {
    struct case_t {
        const char* first;
        const char* second;
        const char* diagram;
        bool first_on_left;
    } cases[] = {
        {"C01", "P01", "G01", true},  {"P01", "C01", "G01", false},
        {"C01", "C03", "G09", true},  {"C03", "C01", "G31", true},
        {"C16", "P15", "G55", true},  {"P06", "C14", "G73", false},
        {"M01", "P02", "G02", true},  {"T02", "M01", "G02", false},
        {"M15", "C16", "G72", true},  {"C 7", "P01x", "G26", true},  // read as atoi does
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " " + c.second);
        EXPECT_EQ(show(c.first, c.second), 1);
        std::string header = screen_line(0);
        EXPECT_EQ(header.find("First") < header.find("Second"), c.first_on_left) << header;
        EXPECT_EQ(screen_line(1), std::string(15, ' ') + "pins" + std::string(31, ' ') + "pins");
        EXPECT_EQ(screen_lines(2, 8),
                  (std::vector<std::string>{"", indent + "diagram " + c.diagram,
                                            indent + "second line", "", closing[0], closing[1],
                                            closing[2]}));
        EXPECT_EQ(win_cursor_row(main_window), 8);
        EXPECT_EQ(win_cursor_col(main_window), static_cast<int>(closing[2].size()));
    }
}

TEST_F(cable_test, pairs_that_give_a_message) {
    const std::vector<std::string> bad_first = {
        "The first device you selected is not stored in the data base",
        "properly.  Please consult your dealer."};
    const std::vector<std::string> bad_second = {
        "The second device you selected is not stored in the data base",
        "properly.  Please consult your dealer."};
    struct case_t {
        const char* first;
        const char* second;
        std::vector<std::string> message;
    } cases[] = {
        {"C13", "C13",
         {"There are not enough control signals present to allow the",
          "interface to function properly.  Please consult your vendor", "for advice."}},
        {"P01", "T15", {"We are sorry but that configuration cannot be cabled", "together."}},
        {"X01", "P01", {"Sorry, but we are unable to hook up that at this time.", "Please consult your dealer."}},
        {"C01", "x01", {"Sorry, but we are unable to hook up that at this time.", "Please consult your dealer."}},
        {"   ", "P01", bad_first},
        {"", "P01", bad_first},
        {"C00", "P01", bad_first},
        {"C17", "P01", bad_first},
        {"M16", "P01", bad_first},
        {"C-1", "P01", bad_first},
        {"X16", "P01", bad_first},
        {"C01", "P16", bad_second},
        {"C01", "T00", bad_second},
        {"C01", "   ", bad_second},
        {"P16", "C17", bad_first},  // both bad: the first only
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(std::string(c.first) + "|" + c.second);
        EXPECT_EQ(show(c.first, c.second), 0);
        std::vector<std::string> expected = c.message;
        expected.resize(c.message.size() + 1);  // nothing after it
        EXPECT_EQ(screen_lines(0, static_cast<int>(c.message.size())), expected);
    }
}

TEST_F(cable_test, missing_diagram_and_missing_files) {
    const std::string incomplete = "The wiring data file is incomplete.  Please inform your";
    write_hookup({"G09"});
    EXPECT_EQ(show("C01", "C03"), 0);
    EXPECT_EQ(screen_lines(2, 5), (std::vector<std::string>{
                                      "", incomplete, "dealer that hookup diagram G09 is missing.", ""}));
    EXPECT_EQ(show("C03", "C01"), 1);

    std::filesystem::remove("hookup.txt");
    EXPECT_EQ(show("C01", "P01"), 0);
    EXPECT_EQ(screen_lines(3, 6),
              (std::vector<std::string>{
                  indent + "Cannot find text file.  Please contact your vendor.", incomplete,
                  "dealer that hookup diagram G01 is missing.", ""}));
    std::filesystem::remove("hookup.x");
    EXPECT_EQ(show("C01", "P01"), 0);
    EXPECT_EQ(screen_line(3), indent + "Cannot find index file.  Please contact your vendor.");
}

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
        EXPECT_EQ(show("C01", "P01", c.left, c.right), 1);
        std::string row = c.row + std::string(80 - c.row.size(), ' ');
        EXPECT_EQ(screen_row(0), row);
        for (int column = 0; column < screen_columns; ++column)
            ASSERT_EQ(attribute_at(0, column), attr_normal) << column;
    }
}

class design_cable_test : public cable_test {
protected:
    void SetUp() override {
        cable_test::SetUp();
        device_record computer = make_record("Alpha", std::string(35, 'c') + "cut off here");
        set_field(computer.pin_config, "C01");
        device_record printer = make_record("Beta", "Printer");
        set_field(printer.pin_config, "P01");
        testing::write_database({computer, printer});
        ASSERT_TRUE(db_open());
        write_file("design.hlp", "design help\r\n");
    }
};

TEST_F(design_cable_test, two_picks_then_the_design_with_help_on_f1) {
    console.push_keys({key_down, key_enter, key_enter, key_f1, 'a', key_f1, 'b', 'z'});
    EXPECT_EQ(design_cable(), 'z');
    EXPECT_EQ(console.keys_left(), 0u);
    // The printer was picked first: the computer, its name cut at 35, goes left.
    EXPECT_EQ(screen_row(0).substr(0, 35), std::string(35, 'c'));
    EXPECT_EQ(screen_line(0).substr(35), std::string(14, ' ') + "Printer");
    EXPECT_EQ(screen_line(3), indent + "diagram G01");
    EXPECT_EQ(screen_line(8), closing[2]);
}

TEST_F(design_cable_test, cancelled_picks_show_nothing) {
    console.push_keys({key_esc});
    EXPECT_EQ(design_cable(), 0);
    EXPECT_EQ(screen_line(0), "Select the FIRST device to hook up:");

    win_init();
    console.push_keys({key_enter, key_esc});
    EXPECT_EQ(design_cable(), 0);
    EXPECT_EQ(screen_line(0), "Select the SECOND device to hook up:");
    EXPECT_EQ(console.keys_left(), 0u);

    win_init();
    EXPECT_THROW(dispatch_choice(2), keys_exhausted);  // main-menu choice 3
    EXPECT_EQ(screen_line(0), "Select the FIRST device to hook up:");
}

}  // namespace
}  // namespace harnex
