/*
 * Checks the device display by the text it leaves on the screen. Most tests go through show, which
 * stores one record, queues the keys and runs show_device; they then read the rows that are still
 * there. pin_lines calls show_pin directly to check a single line. Where trailing blanks matter
 * the tests use screen_row, since screen_line drops them.
 */
#include "devices/display.h"

#include <string>

#include "devices/database.h"
#include "devices/record_fixture.h"
#include "screen/console.h"
#include "screen/windows.h"

namespace harnex {
namespace {

using testing::make_record;
using testing::screen_line;
using testing::screen_row;
using testing::set_pin;
using testing::write_database;

class display_test : public testing::console_test {
protected:
    // Shows the record, the only one in the database, and ends with 'q'.
    void show(const device_record& record, std::initializer_list<int> keys_on_display = {}) {
        write_database({record});
        ASSERT_TRUE(db_open());
        // Keys are taken in the order queued: Enter picks the record, keys_on_display go to the
        // display, and q ends it and comes back as the result. All must be queued before
        // show_device runs.
        console.push_keys({key_enter});
        console.push_keys(keys_on_display);
        console.push_keys({'q'});
        EXPECT_EQ(show_device(), 'q');
        EXPECT_EQ(console.keys_left(), 0u);
    }
};

TEST_F(display_test, pin_lines) {
    struct case_t {
        std::string entry;  // abbreviation and direction
        // The line is 32 characters: 4 of abbreviation, a blank, 22 of name, a blank and 4 of
        // direction. Names longer than 22 are cut, which is why two of them break off below.
        const char* line;
    } cases[] = {
        {"TD  F", "TD   Transmit Data          FROM"},
        {"td  t", "TD   Transmit Data          TO  "},  // lower case from elsewhere
        {"RC  N", "RC   Rec. Clk/Reverse Chann N/A "},
        {"ETC T", "ETC  External Transmit Cloc TO  "},
        {"XYZ T", "XYZ                         TO  "},  // not in the table
        {std::string("TD\0 T", 5), "TD                          TO  "},
        {"    F", "                            FROM"},
        {"SG   ", "SG   Signal Ground              "},
        {"SG  ?", "SG   Signal Ground          ?   "},
        {"\xC4\xC4  \xB3", "\xC4\xC4                          \xB3   "},
        {"\a\b\t\f\r", "\a\b\t\f                        \r   "},  // shown, not acted on
    };
    // The entry with a zero byte after TD gets no name: a zero byte prints as a blank but does not
    // match one in the table. An unknown direction byte is shown as it is, padded to the same 4
    // columns.
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.line);
        win_init();
        pin_entry entry{};
        // Copies 4 bytes, an embedded zero included, and adds no terminator, so the direction
        // behind them is set separately.
        c.entry.copy(entry.abbreviation, 4);
        entry.direction = c.entry[4];
        show_pin(entry);
        EXPECT_EQ(screen_row(0).substr(0, 33), std::string(c.line) + " ");
        EXPECT_EQ(win_cursor_row(main_window), 1);
        EXPECT_EQ(win_cursor_col(main_window), 0);
    }
}

TEST_F(display_test, record_with_three_pins) {
    device_record record = make_record("Acme", "Modem 2400", "DB25");
    set_pin(record, 2, "TD", 'F');
    set_pin(record, 3, "RD", 'T');
    set_pin(record, 7, "SG", 'N');
    testing::set_field(record.flow_control, "20");
    testing::set_field(record.xon, "YES");
    testing::set_field(record.ack, "NO");
    testing::set_field(record.note1, "Hayes compatible");
    show(record);
    EXPECT_EQ(screen_line(0), "COMPANY: Acme");
    EXPECT_EQ(screen_line(1), "PRODUCT: Modem 2400");
    EXPECT_EQ(screen_line(2), "PORT: DB25                  PIN CONFIG: C04");
    // Pins in use take consecutive rows from row 3, whatever their numbers. The fields under them
    // stay on their own rows, 18 to 20, however few pins there are.
    EXPECT_EQ(screen_line(3), "PIN  2:TD   Transmit Data          FROM");
    EXPECT_EQ(screen_line(4), "PIN  3:RD   Receive Data           TO");
    EXPECT_EQ(screen_line(5), "PIN  7:SG   Signal Ground          N/A");
    EXPECT_EQ(screen_line(6), "");
    EXPECT_EQ(screen_line(18), "FLOW CTRL: 20          XON: YES  ACK: NO");
    EXPECT_EQ(screen_line(19), "NOTE 1: Hayes compatible");
    EXPECT_EQ(screen_line(20), "NOTE 2:");
    EXPECT_EQ(screen_line(22), "Press F1 for help or any other key when done...");
}

TEST_F(display_test, all_pins_fill_both_halves) {
    device_record record = make_record("Acme");
    // Pins 1 to 13 run down rows 3 to 15 on the left, and pins 14 to 25 down rows 3 to 14 on the
    // right.
    for (int pin = 1; pin <= pin_count; ++pin) set_pin(record, pin, "G", 'N');
    show(record);
    EXPECT_EQ(screen_row(3).substr(0, 46), "PIN  1:G    Ground                 N/A PIN 14:");
    EXPECT_EQ(screen_row(15).substr(0, 7), "PIN 13:");
    EXPECT_EQ(screen_row(14).substr(39, 7), "PIN 25:");
    // The left half is 7 characters of "PIN 13:" and a 32-character pin line, so the right half
    // starts at column 39. Without the last blank of "N/A " 38 remain.
    EXPECT_EQ(screen_line(15).size(), 38u);  // nothing on the right
    EXPECT_EQ(screen_line(16), "");
}

TEST_F(display_test, fields_are_read_by_width) {
    device_record record = make_record("Ac");
    record.company[2] = '\0';
    record.company[3] = 'X';                                  // after a zero byte: not shown
    testing::set_field(record.product, std::string(50, '\xC4'));  // no blank to end it
    testing::set_field(record.port, "PORTX");
    show(record);
    EXPECT_EQ(screen_line(0), "COMPANY: Ac");
    // Only the field width of 50 ends this text; a reader looking for a blank or a zero byte would
    // run on into the bytes behind the field.
    EXPECT_EQ(screen_line(1), "PRODUCT: " + std::string(50, '\xC4'));
    EXPECT_EQ(screen_line(2).substr(0, 11), "PORT: PORTX");
}

TEST_F(display_test, control_bytes_in_the_text_are_shown_as_stored) {
    const std::string control = "\a\b\t\n\f\r";
    device_record record = make_record("Bad" + control + "Co", control + "Product", "P\fort");
    testing::set_field(record.note1, "\b\bnote");
    show(record);
    // The \a in the company must not ring, and its \n must not start a new line: PRODUCT still
    // stands on row 1.
    EXPECT_EQ(console.bells(), 0);
    EXPECT_EQ(screen_line(0), "COMPANY: Bad" + control + "Co");
    EXPECT_EQ(screen_line(1), "PRODUCT: " + control + "Product");
    EXPECT_EQ(screen_line(2), "PORT: P\fort                 PIN CONFIG: C04");
    EXPECT_EQ(screen_line(19), "NOTE 1: \b\bnote");
    EXPECT_EQ(screen_line(20), "NOTE 2:");
}

TEST_F(display_test, a_device_without_a_code_shows_it_blank) {
    device_record record = make_record("Acme", "Glass TTY", "DB25");
    testing::set_field(record.pin_config, "");
    show(record);
    EXPECT_EQ(screen_line(2), "PORT: DB25                  PIN CONFIG:");
}

TEST_F(display_test, help_and_back) {
    testing::copy_data_file("product.hlp");
    // F1 opens the help, k leaves it, and the q that show adds ends the display. With no key left
    // over, each step took exactly one.
    show(make_record("Acme"), {key_f1, 'k'});
    EXPECT_EQ(screen_line(0), "COMPANY: Acme");
    EXPECT_EQ(screen_line(22), "Press F1 for help or any other key when done...");
}

TEST_F(display_test, nothing_picked) {
    write_database({make_record("Acme")});
    ASSERT_TRUE(db_open());
    console.push_keys({key_esc});
    // Leaving the selection with Esc gives 0 instead of a key, and the record never reaches the
    // screen.
    EXPECT_EQ(show_device(), 0);
    EXPECT_EQ(screen_line(0), "Please select the device to display:");
    EXPECT_EQ(screen_line(1), "");
}

}  // namespace
}  // namespace harnex
