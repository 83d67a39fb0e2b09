/*
 * Checks the device list: the lines it shows, how keys move its bar and scroll the page, how a
 * text is searched for, and what a choice or a cancel returns. A test writes records, opens the
 * database and queues keys for pick_device. When the keys run out, an exception stops the picker
 * with its windows still drawn, and expect_page compares them with lines, which must match records
 * entry for entry. Because such a run leaves its windows behind, win_init comes before the next
 * one.
 */
#include "screens/picker.h"

#include <filesystem>
#include <string>
#include <vector>

#include "storage/database.h"
#include "support/record_fixture.h"
#include "screens/editor.h"
#include "console/console.h"
#include "console/windows.h"

namespace harnex {
namespace {

using testing::attribute_at;
using testing::company_of;
using testing::make_record;
using testing::screen_line;
using testing::screen_row;
using testing::write_database;

class picker_test : public testing::console_test {
protected:
    // Records "Company 00", "Company 01", ... with products and ports.
    void write_numbered(int count) {
        // Good for up to 100 records, since the number has two digits: 7 gives 07 and 25 gives 25.
        // Both vectors are filled in the same loop so that lines[i] stays the picture of
        // records[i].
        records.clear();
        lines.clear();
        for (int i = 0; i < count; ++i) {
            const std::string number = {char('0' + i / 10), char('0' + i % 10)};
            records.push_back(make_record("Company " + number, "Product " + number, "COM1"));
            std::string line = "Company NN                 Product NN                      Port: COM1";
            // Once the first NN is replaced, the same search finds the second one, in the product.
            line.replace(line.find("NN"), 2, number);
            line.replace(line.find("NN"), 2, number);
            lines.push_back(line);
        }
        write_database(records);
        // A failed ASSERT leaves only this helper; the test that called it goes on.
        ASSERT_TRUE(db_open());
    }

    // Runs the picker on the keys until it waits for one more; the picker's
    // windows stay on the screen.
    void run_until_keys_run_out(const std::vector<int>& keys) {
        // The run before may have been cut off with its windows open, so the screen is set up
        // afresh.
        win_init();
        for (int key : keys) console.push_keys({key});
        EXPECT_THROW(pick_device(), keys_exhausted);
    }

    // The list window shows the lines from top on, the selected one in
    // reverse video.
    void expect_page(std::size_t top, std::size_t selected) {
        for (int row = 1; row <= 20; ++row) {
            std::size_t index = top + static_cast<std::size_t>(row) - 1;
            SCOPED_TRACE(row);
            if (index >= lines.size()) {
                EXPECT_EQ(screen_line(row), "");
                continue;
            }
            EXPECT_EQ(screen_line(row), lines[index]);
            // Column 0 stands for the whole bar here; the one-record test checks how far the bar
            // reaches.
            EXPECT_EQ(attribute_at(row, 0), index == selected ? attr_reverse : attr_normal);
        }
    }

    std::vector<device_record> records;
    std::vector<std::string> lines;  // the list's line for each record
};

TEST_F(picker_test, one_record_and_keys_that_do_nothing) {
    records = {make_record("Consolidated Amalgamated Widgets", "Serial Interface Card Model 1200X",
                           "Printer Port B2 rear")};
    write_database(records);
    ASSERT_TRUE(db_open());
    // With a single record the movement keys have nowhere to go, and the remaining keys mean
    // nothing to the list, so the bar stays on row 1.
    run_until_keys_run_out({key_up, key_down, key_page_up, key_page_down, key_home, key_end, '5',
                            '.', key_f1 + 1, key_ctrl_home});
    // Texts are cut to their columns: 25 characters of company and 2 blanks, 30 of product and 2
    // blanks, 6 for the port's label and 12 of port, 77 in all. The bar covers just these, columns
    // 0 to 76.
    EXPECT_EQ(screen_row(1).substr(0, 77),
              "Consolidated Amalgamated   Serial Interface Card Model 12  Port: Printer Port");
    EXPECT_EQ(attribute_at(1, 76), attr_reverse);
    EXPECT_EQ(attribute_at(1, 77), attr_normal);
    EXPECT_EQ(screen_line(21), "Position the reverse video bar over the desired device and press");
    EXPECT_EQ(screen_line(22), "<Enter>.  Use the up and down arrows and page up and page down keys");
    EXPECT_EQ(screen_line(23), "to move.  Press a letter from A to Z for quick positioning.  F1 for more help.");

    win_init();
    console.push_keys({key_down, key_enter});
    const device_record* picked = pick_device();
    ASSERT_NE(picked, nullptr);
    EXPECT_EQ(company_of(*picked), company_of(records[0]));
}

// In the case that keeps the top at 0, Page Down gives top 20 and selected 20, ten Ups scroll both
// to 10, and fifteen Downs reach 25 within the page. Page Up then takes 20 from each, but top
// stops at 0, which leaves 0 and 5.
TEST_F(picker_test, paging_and_scrolling) {
    write_numbered(30);
    // Parentheses give 19 copies of the key, where braces would give a list of two numbers.
    // Nineteen steps cross a page from its first line to its last.
    const std::vector<int> down19(19, key_down), up19(19, key_up);
    auto join = [](std::initializer_list<std::vector<int>> parts) {
        std::vector<int> keys;
        for (const auto& part : parts) keys.insert(keys.end(), part.begin(), part.end());
        return keys;
    };
    struct case_t {
        const char* name;
        std::vector<int> keys;
        // Both count from 0: top is the record on row 1, selected the one under the bar. A
        // twentieth Down from a fresh list gives top 1 and selected 20, so the page moves by one
        // line and not by a whole page.
        std::size_t top, selected;
    } cases[] = {
        {"page down", {key_page_down}, 20, 20},
        {"no page beyond the last record", {key_page_down, key_page_down}, 20, 20},
        {"page up", {key_page_down, key_page_up}, 0, 0},
        {"page up needs 20 records above", join({{key_down, key_down}, {key_page_up}}), 0, 2},
        {"page up keeps the top at 0",
         join({{key_page_down}, std::vector<int>(10, key_up), std::vector<int>(15, key_down), {key_page_up}}),
         0, 5},
        {"down scrolls at the last line", join({down19, {key_down}}), 1, 20},
        {"up scrolls at the first line", join({down19, {key_down}, up19, {key_up}}), 0, 0},
        {"nothing below the last record", join({{key_page_down}, down19}), 20, 29},
        {"nothing above the first record", {key_up}, 0, 0},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.name);
        run_until_keys_run_out(c.keys);
        expect_page(c.top, c.selected);
    }
}

// The jump ignores case and puts the company found on the first line even if it was already in
// view, which is why one number serves as top and selected. After E, b goes back from record 4 to
// record 1, the first of the two companies with that letter.
TEST_F(picker_test, letters_jump_to_the_first_company_from_that_letter_on) {
    records = {make_record("Able"), make_record("Baker"), make_record("baker2"),
               make_record("Dog"),  make_record("Easy"),  make_record("\xC4rger")};
    lines = {
        "Able                                                       Port:",
        "Baker                                                      Port:",
        "baker2                                                     Port:",
        "Dog                                                        Port:",
        "Easy                                                       Port:",
        "\xC4rger                                                      Port:",
    };
    write_database(records);
    ASSERT_TRUE(db_open());
    struct case_t {
        std::vector<int> keys;
        std::size_t selected;
    } cases[] = {
        {{'d'}, 3},
        {{'C'}, 3},        // no company from C: the next letter
        {{'E', 'b'}, 1},   // back to the first B
        {{'e', 'A'}, 0},
        {{'Z'}, 5},        // beyond every letter: the last record
        // A byte above 127 counts as below every letter, so A searches
        // forward from the last record and stays there.
        {{'Z', 'A'}, 5},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.keys.size());
        run_until_keys_run_out(c.keys);
        expect_page(c.selected, c.selected);
    }
    win_init();
    // The d selects record 3 and Down moves on to 4, so Enter returns Easy.
    console.push_keys({'d', key_down, key_enter});
    const device_record* picked = pick_device();
    ASSERT_NE(picked, nullptr);
    EXPECT_EQ(company_of(*picked), company_of(records[4]));
}

TEST_F(picker_test, control_bytes_in_the_text_are_shown_as_stored) {
    const std::string control = "\a\b\t\n\f\r";
    records = {make_record("Able"), make_record("Bad" + control, control + "Product", "COM\f"),
               make_record("Cool")};
    lines = {
        "Able                                                       Port:",
        "Bad\a\b\t\n\f\r                  \a\b\t\n\f\rProduct                   Port: COM\f",
        "Cool                                                       Port:",
    };
    write_database(records);
    ASSERT_TRUE(db_open());
    // These keys draw the middle record in reverse, then plain, then in reverse again, so both
    // ways of drawing pass over its control bytes. A bell byte sent out as a command would show in
    // the bell count.
    run_until_keys_run_out({key_down, key_down, key_up});
    EXPECT_EQ(console.bells(), 0);
    expect_page(0, 1);
}

// "/" asks for a text and moves the bar to the next device after it whose
// company, product or port holds it.
TEST_F(picker_test, finding_a_device_by_any_word) {
    write_numbered(30);
    testing::set_field(records[3].company, "Delta Modem Co");
    testing::set_field(records[7].product, "Laser printer");
    testing::set_field(records[12].port, "Serial B");
    testing::set_field(records[25].product, "Fax modem");
    // Neither a text across two fields nor one behind a zero byte is found.
    testing::set_field(records[10].company, std::string(28, 'Q') + "Fa");
    testing::set_field(records[10].product, "x machine");
    // The length 7 is needed to store the bytes behind the zero; without it the string would end
    // at Aux and the case would test nothing.
    testing::set_field(records[15].port, std::string("Aux\0Fax", 7));
    lines[3] = "Delta Modem Co             Product 03                      Port: COM1";
    lines[7] = "Company 07                 Laser printer                   Port: COM1";
    lines[10] = "QQQQQQQQQQQQQQQQQQQQQQQQQ  x machine                       Port: COM1";
    lines[12] = "Company 12                 Product 12                      Port: Serial B";
    lines[15] = "Company 15                 Product 15                      Port: Aux";
    lines[25] = "Company 25                 Fax modem                       Port: COM1";
    write_database(records);
    ASSERT_TRUE(db_open());
    // The search starts after the selected device and comes to that device last. In the case that
    // goes round, Page Down selects 20, modem finds 25, and the empty text repeats the search,
    // which wraps to 3. Record 3 is not on the page that starts at 20, so it becomes the first
    // line.
    struct case_t {
        const char* name;
        std::vector<int> keys;  // before the text typed
        const char* typed;
        std::size_t top, selected;
        int bells;
    } cases[] = {
        {"in the company", {}, "/delta\r", 0, 3, 0},
        {"in the product, in any case", {}, "/LaSeR\r", 0, 7, 0},
        {"in the port", {}, "/serial b\r", 0, 12, 0},
        {"off the page: on the first line", {}, "/fax\r", 25, 25, 0},
        {"after the current device", {}, "/delta\r/modem\r", 25, 25, 0},
        {"round to the first device", {key_page_down}, "/modem\r/\r", 3, 3, 0},
        {"the current device last", {}, "/delta\r/\r", 0, 3, 0},
        {"empty repeats the last text", {}, "/modem\r/\r/\r", 3, 3, 0},
        {"nothing to repeat", {}, "/\r", 0, 0, 0},
        {"no match", {key_down}, "/zzz\r", 0, 1, 1},
        {"a text not found is the last text too", {}, "/fax\r/zzz\r/\r", 25, 25, 2},
    };
    // The case with nothing to repeat comes after cases that did search, so a text must not last
    // from one opening of the picker to the next.
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.name);
        // The console counts bells through the whole test, so each case looks at the difference.
        int bells = console.bells();
        win_init();
        for (int key : c.keys) console.push_keys({key});
        console.push_text(c.typed);
        EXPECT_THROW(pick_device(), keys_exhausted);
        expect_page(c.top, c.selected);
        EXPECT_EQ(console.bells() - bells, c.bells);
        // The prompt's line is blank again after the search, whether or not a device was found.
        EXPECT_EQ(screen_line(24), "");
    }

    // The chosen device is the one found.
    win_init();
    // The first Enter ends the text, the second chooses the device.
    console.push_text("/printer\r\r");
    const device_record* picked = pick_device();
    ASSERT_NE(picked, nullptr);
    // Takes a fixed 13 characters, so the comparison needs no closing zero in the field.
    EXPECT_EQ(std::string(picked->product, 13), "Laser printer");
}

TEST_F(picker_test, the_search_prompt_and_cancelling_it) {
    write_numbered(30);
    // Letters typed go into the text, not to quick positioning.
    run_until_keys_run_out({key_down, '/', 'c', 'o', 'm', 'p', 'a', 'n', 'y', ' ', '2'});
    // The input has 50 places: 9 typed characters and 41 underscores. The cursor stands at column
    // 15, behind the 6 characters of the label and the 9 typed.
    EXPECT_EQ(screen_line(24), "Find: company 2" + std::string(41, '_'));
    EXPECT_EQ(con_cursor_row(), 24);
    EXPECT_EQ(con_cursor_column(), 15);
    EXPECT_TRUE(con_cursor_visible());
    expect_page(0, 1);

    for (int cancel : {int(key_esc), int(key_ctrl_c)}) {
        win_init();
        // Hidden beforehand because the prompt turns the cursor on, and cancelling must bring back
        // the state from before.
        con_hide_cursor();
        int bells = console.bells();
        // One Down before the prompt and one after it give record 2 only if c, o and m moved
        // nothing; a jump to C would have put the bar back on record 0.
        console.push_keys({key_down, '/', 'c', 'o', 'm', cancel, key_down});
        EXPECT_THROW(pick_device(), keys_exhausted);
        expect_page(0, 2);  // the picker goes on where it was
        EXPECT_EQ(screen_line(24), "");
        EXPECT_FALSE(con_cursor_visible());
        EXPECT_EQ(console.bells(), bells);
    }
    // F1 in the prompt shows the picker's help; the text stays.
    testing::copy_data_file("select.hlp");
    win_init();
    // The k only ends the help. Had it gone into the text, prokduct 25 would match nothing; as it
    // is, product 25 finds record 25.
    console.push_keys({'/', 'p', 'r', 'o', key_f1, 'k', 'd', 'u', 'c', 't', ' ', '2', '5', key_enter});
    EXPECT_THROW(pick_device(), keys_exhausted);
    expect_page(25, 25);
    EXPECT_EQ(help_topic, 0);

    // Cancelled text is not searched for again.
    win_init();
    // Had com been kept, the empty search would have moved the bar to Company 01.
    console.push_text("/com\x1b/\r");
    EXPECT_THROW(pick_device(), keys_exhausted);
    expect_page(0, 0);
}

TEST_F(picker_test, empty_database_is_reported) {
    write_database({});
    ASSERT_TRUE(db_open());
    run_until_keys_run_out({});
    EXPECT_EQ(screen_line(1), "Sorry, but the data file is empty.  Please");
    EXPECT_EQ(screen_line(2), "contact your vendor.   Hit any key.");

    win_init();
    // One key of any kind ends the message; the result is then null and the message is gone from
    // the screen.
    console.push_keys({'x'});
    EXPECT_EQ(pick_device(), nullptr);
    EXPECT_EQ(console.keys_left(), 0u);
    EXPECT_EQ(screen_line(1), "");
}

TEST_F(picker_test, cancelling_leaves_the_screen_as_it_was) {
    write_numbered(30);
    for (int cancel : {int(key_esc), int(key_ctrl_c)}) {
        win_init();
        // Text on all 25 rows makes a row that is not put back show up in the comparison.
        for (int row = 0; row < 25; ++row) {
            win_goto(main_window, row, 0);
            win_printf(main_window, "row %d of what was there", row);
        }
        auto cells = con_screen_memory();
        // A copy is needed because the picker draws over the screen before the comparison.
        std::vector<cell> before(cells.begin(), cells.end());
        console.push_keys({key_down, key_page_down, 'c', cancel});
        EXPECT_EQ(pick_device(), nullptr);
        cells = con_screen_memory();
        EXPECT_EQ(std::vector<cell>(cells.begin(), cells.end()), before);
    }
}

}  // namespace
}  // namespace harnex

namespace harnex {
namespace {

// The first opening, ended by Esc, lets the picker see the old records. No db_open follows the
// replacement of the file, so pick_device itself must take notice of it: Enter on the first line
// has to return Able and not Company 00.
TEST_F(picker_test, another_copys_change_is_shown_at_the_next_opening) {
    write_numbered(3);
    win_init();
    console.push_keys({key_esc});
    EXPECT_EQ(pick_device(), nullptr);

    // Another copy stores a device: a new file renamed over the database.
    std::vector<device_record> changed = records;
    // Put in front so that the new device is the one under the bar when the list opens.
    changed.insert(changed.begin(), make_record("Able", "Newly stored", "COM2"));
    testing::write_file("database.new", testing::bytes_of(changed));
    std::filesystem::rename("database.new", "database.dat");
    win_init();
    console.push_keys({key_enter});
    const device_record* picked = pick_device();
    ASSERT_NE(picked, nullptr);
    EXPECT_EQ(testing::company_of(*picked), testing::company_of(changed[0]));
}

}  // namespace
}  // namespace harnex
