/*
 * Queues keys, runs show_device() on a database file written for the test, then compares the
 * screen, the returned key and the files left behind. The keys must be queued and the database
 * opened before the call, because the scripted console throws keys_exhausted when a key is wanted
 * and none is left. The first fixture looks at the layout of one record. The second holds three
 * sorted records and their original bytes, against which edits, deletions, cancelled changes and
 * failed writes are compared.
 */
#include "screens/display.h"

#include <filesystem>
#include <string>
#include <vector>

#include "storage/database.h"
#include "storage/database_faults.h"
#include "support/record_fixture.h"
#include "console/console.h"
#include "console/windows.h"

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
        // The single record is the first entry of the selection list, so Enter picks it. If the
        // display ended before the closing 'q', keys would be left over and the last check would
        // fail.
        write_database({record});
        ASSERT_TRUE(db_open());
        console.push_keys({key_enter});
        console.push_keys(keys_on_display);
        console.push_keys({'q'});
        EXPECT_EQ(show_device(), 'q');
        EXPECT_EQ(console.keys_left(), 0u);
    }
};

// Calls show_pin() directly, without a database. A line has 32 cells: the abbreviation from column
// 0, the description from 5 and the direction from 28. The entry with a zero byte gives
// std::string its length 5, since the plain constructor would stop after "TD" and lose the
// direction. It gets no description, because its bytes differ from a blank-padded TD.
TEST_F(display_test, pin_lines) {
    struct case_t {
        std::string entry;  // abbreviation and direction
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
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.line);
        win_init();
        pin_entry entry{};
        c.entry.copy(entry.abbreviation, 4);
        entry.direction = c.entry[4];
        show_pin(entry);
        EXPECT_EQ(screen_row(0).substr(0, 33), std::string(c.line) + " ");
        EXPECT_EQ(win_cursor_row(main_window), 1);
        EXPECT_EQ(win_cursor_col(main_window), 0);
    }
}

// Pins without an entry take no row: pins 2, 3 and 7 come out on rows 3, 4 and 5, and row 6 is
// blank. The lower lines keep their fixed rows all the same.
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
    EXPECT_EQ(screen_line(3), "PIN  2:TD   Transmit Data          FROM");
    EXPECT_EQ(screen_line(4), "PIN  3:RD   Receive Data           TO");
    EXPECT_EQ(screen_line(5), "PIN  7:SG   Signal Ground          N/A");
    EXPECT_EQ(screen_line(6), "");
    EXPECT_EQ(screen_line(18), "FLOW CTRL: 20          XON: YES  ACK: NO");
    EXPECT_EQ(screen_line(19), "NOTE 1: Hayes compatible");
    EXPECT_EQ(screen_line(20), "NOTE 2:");
    EXPECT_EQ(screen_line(22), "Press F1 for help or any other key when done...");
    EXPECT_EQ(screen_line(23), "E edits this device, Del deletes it, L shows its loopback plug.");
}

// The 25 pins are split 13 and 12: pins 1 to 13 stand on rows 3 to 15, pins 14 to 25 on rows 3 to
// 14. The right half starts at column 39, which is 7 cells for "PIN  1:" plus the 32 of the pin's
// line.
TEST_F(display_test, all_pins_fill_both_halves) {
    device_record record = make_record("Acme");
    for (int pin = 1; pin <= pin_count; ++pin) set_pin(record, pin, "G", 'N');
    show(record);
    EXPECT_EQ(screen_row(3).substr(0, 46), "PIN  1:G    Ground                 N/A PIN 14:");
    EXPECT_EQ(screen_row(15).substr(0, 7), "PIN 13:");
    EXPECT_EQ(screen_row(14).substr(39, 7), "PIN 25:");
    EXPECT_EQ(screen_line(15).size(), 38u);  // nothing on the right
    EXPECT_EQ(screen_line(16), "");
}

// A field ends at its first zero byte or at its full width. The product fills its 50 bytes and the
// port follows it in the record, so reading past the width would show "PORTX" at the end of the
// product line.
TEST_F(display_test, fields_are_read_by_width) {
    device_record record = make_record("Ac");
    record.company[2] = '\0';
    record.company[3] = 'X';                                  // after a zero byte: not shown
    testing::set_field(record.product, std::string(50, '\xC4'));  // no blank to end it
    testing::set_field(record.port, "PORTX");
    show(record);
    EXPECT_EQ(screen_line(0), "COMPANY: Ac");
    EXPECT_EQ(screen_line(1), "PRODUCT: " + std::string(50, '\xC4'));
    EXPECT_EQ(screen_line(2).substr(0, 11), "PORT: PORTX");
}

TEST_F(display_test, control_bytes_in_the_text_are_shown_as_stored) {
    const std::string control = "\a\b\t\n\f\r";
    device_record record = make_record("Bad" + control + "Co", control + "Product", "P\fort");
    testing::set_field(record.note1, "\b\bnote");
    show(record);
    EXPECT_EQ(console.bells(), 0);
    EXPECT_EQ(screen_line(0), "COMPANY: Bad" + control + "Co");
    EXPECT_EQ(screen_line(1), "PRODUCT: " + control + "Product");
    // The form feed counts as one cell: "P\fort" is five cells and 17 blanks bring PIN CONFIG to
    // column 28, just as 18 do after "DB25".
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

// F1 must not end the display as other keys do. The 'k' is taken by the help, then the display is
// drawn again and still needs the 'q' from show() to finish.
TEST_F(display_test, help_and_back) {
    testing::copy_data_file("product.hlp");
    show(make_record("Acme"), {key_f1, 'k'});
    EXPECT_EQ(screen_line(0), "COMPANY: Acme");
    EXPECT_EQ(screen_line(22), "Press F1 for help or any other key when done...");
}

TEST_F(display_test, l_shows_the_loopback_plug_and_any_key_returns) {
    device_record record = make_record("Acme", "Modem 2400", "DB25");
    set_pin(record, 2, "TD", 'F');
    set_pin(record, 3, "RD", 'T');
    set_pin(record, 7, "SG", 'N');
    for (const int key : {int{'L'}, int{'l'}}) {
        SCOPED_TRACE(key);
        write_database({record});
        ASSERT_TRUE(db_open());
        // The plug's page, then x back to the display, then q ends it.
        console.push_keys({key_enter, key});
        // Running out of keys stops show_device() while the plug's page waits, which leaves that
        // page on the screen to be examined. The next run starts again at the selection list.
        EXPECT_THROW(show_device(), keys_exhausted);
        EXPECT_EQ(screen_line(0), "Device: Acme");
        EXPECT_EQ(screen_line(4), std::string(21, ' ') + "loopback plug");
        console.push_keys({key_enter, key, 'x', 'q'});
        EXPECT_EQ(show_device(), 'q');
        EXPECT_EQ(screen_line(0), "COMPANY: Acme");
        EXPECT_EQ(screen_line(23), "E edits this device, Del deletes it, L shows its loopback plug.");
    }
}

TEST_F(display_test, nothing_picked) {
    write_database({make_record("Acme")});
    ASSERT_TRUE(db_open());
    console.push_keys({key_esc});
    EXPECT_EQ(show_device(), 0);
    EXPECT_EQ(screen_line(0), "Please select the device to display:");
    EXPECT_EQ(screen_line(1), "");
}


// Three devices; the middle one is wired as a computer port that the
// classifier gives C04, though its stored code says C01.
class display_change_test : public testing::console_test {
protected:
    void SetUp() override {
        console_test::SetUp();
        testing::copy_data_file("form.ent");
        device_record wired = make_record("Baker", "Terminal 9", "Serial");
        set_pin(wired, 2, "TD", 'F');
        set_pin(wired, 4, "RTS", 'F');
        set_pin(wired, 20, "DTR", 'T');
        testing::set_field(wired.pin_config, "C01");
        stored = {make_record("Able"), wired, make_record("Charlie")};
        write_database(stored);
        // Read before a test changes the file: this is what database.dat must still hold after a
        // cancelled or failed change, and what database.bak must hold after a successful one.
        old_bytes = testing::read_file("database.dat");
        ASSERT_TRUE(db_open());
    }

    void pick_baker() { console.push_keys({key_down, key_enter}); }
    // Picks Baker, shows it and presses the keys.
    int show_baker(std::initializer_list<int> keys) {
        pick_baker();
        console.push_keys(keys);
        return show_device();
    }
    // Baker edited as the keys below edit it: company Zulu, code anew.
    device_record edited_baker() const {
        device_record record = stored[1];
        testing::set_field(record.company, "Zulu");
        testing::set_field(record.pin_config, "C04");
        return record;
    }
    // E, the company typed over, the form finished and confirmed.
    void push_edit() {
        // "Zulu" overwrites four letters of "Baker" and leaves "Zulur"; Delete then removes the
        // "r" under the cursor. The line feed finishes the form from the company field without a
        // visit to the others, and "y" with Enter answers the confirmation.
        console.push_keys({'e'});
        console.push_text("Zulu");
        console.push_keys({key_delete, key_line_feed});
        console.push_text("y");
        console.push_keys({key_enter});
    }

    std::vector<device_record> stored;
    std::string old_bytes;
};

// Zulu sorts behind Charlie, so the record moves from second place to the end instead of being
// overwritten where it was.
TEST_F(display_change_test, edit_replaces_the_record_at_its_sorted_place) {
    pick_baker();
    push_edit();
    EXPECT_EQ(show_device(), 'e');
    EXPECT_EQ(console.keys_left(), 0u);
    EXPECT_EQ(testing::read_file("database.dat"), testing::bytes_of({stored[0], stored[2], edited_baker()}));
    EXPECT_EQ(testing::read_file("database.bak"), old_bytes);
}

TEST_F(display_change_test, the_form_starts_from_the_record) {
    EXPECT_EQ(show_baker({'E', key_esc}), 'E');
    EXPECT_EQ(screen_row(0).substr(0, 16), "Company: Baker  ");
    EXPECT_EQ(screen_row(1).substr(9, 12), "Terminal 9  ");
    // Pin p of the left half is on row p + 2 and pin p of the right half on row p - 11, so pin 2
    // is on row 4 and pin 20 on row 9.
    EXPECT_EQ(screen_row(4).substr(17, 4), "TD  ");
    EXPECT_EQ(screen_row(4).substr(35, 1), "F");
    EXPECT_EQ(screen_row(9).substr(56, 4), "DTR ");
    EXPECT_EQ(screen_row(9).substr(74, 1), "T");
}

TEST_F(display_change_test, delete_removes_the_record) {
    EXPECT_EQ(show_baker({key_delete, 'q', 'y'}), key_delete);  // q rings and asks again
    EXPECT_EQ(screen_line(24), "Delete this device? (y/n)");
    EXPECT_EQ(testing::read_file("database.dat"), testing::bytes_of({stored[0], stored[2]}));
    EXPECT_EQ(testing::read_file("database.bak"), old_bytes);
}

// Leaving the form, declining or escaping the question and ending the display with another key
// must not write. The absent database.bak shows that no backup is made until a change is
// confirmed.
TEST_F(display_change_test, esc_and_no_change_nothing) {
    const std::initializer_list<int> cancels[] = {{'e', key_esc}, {key_delete, 'n'}, {key_delete, key_esc}, {'x'}};
    for (const auto& keys : cancels) {
        win_init();
        show_baker(keys);
        EXPECT_EQ(console.keys_left(), 0u);
        EXPECT_EQ(testing::read_file("database.dat"), old_bytes);
        EXPECT_FALSE(std::filesystem::exists("database.bak"));
    }
}

TEST_F(display_change_test, failures_leave_the_file_as_it_was) {
    struct case_t {
        const char* name;
        bool read_only_folder;  // else a file size limit
        bool deleting;
        const char* message;
    } cases[] = {
        {"edit, disk full", false, false, "ERROR:  DISK FULL\nHit any key"},
        {"delete, disk full", false, true, "ERROR:  DISK FULL\nHit any key"},
        {"edit, read-only folder", true, false, "Disk error -- seeking file.\nHit any key"},
        {"delete, read-only folder", true, true, "Disk error -- seeking file.\nHit any key"},
    };
    // Lets every user write the file, so that after the child drops its privileges it is the
    // folder's mode that stops the change, not the file's.
    ASSERT_EQ(::chmod("database.dat", 0666), 0);
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.read_only_folder) {
            ASSERT_EQ(::chmod(".", 0555), 0);
        }
        // The size limit and the dropped privileges would otherwise stay with the test process, so
        // the display runs in a child that hands back its result as text.
        testing::child_result child = testing::run_in_child([&] {
            // Root can write in spite of the folder's mode, so the child first makes sure that the
            // folder is really closed to it.
            if (c.read_only_folder && (!testing::drop_write_privileges() || ::access(".", W_OK) == 0))
                return std::string("writable");
            // A record has 372 bytes, so 400 has room for one but not two. The edited file would
            // need 1116 bytes and the file after a deletion 744, so both run into the limit.
            if (!c.read_only_folder) testing::limit_file_size(400);
            pick_baker();
            if (c.deleting)
                console.push_keys({key_delete, 'y'});
            else
                push_edit();
            console.push_keys({'x'});  // the message's key
            show_device();
            return console.keys_left() == 0 ? testing::screen_text() : "keys left";
        });
        // Comes before the checks, since a failed assertion would otherwise leave the folder
        // read-only. The next case also needs it writable.
        ASSERT_EQ(::chmod(".", 0700), 0);
        // GTEST_SKIP ends the whole test, not just this case. The disk-full cases stand first in
        // the table and have been checked by then.
        if (child.output == "writable") {
            GTEST_SKIP() << "no user here for whom the folder is read-only";
        }
        EXPECT_TRUE(child.exited);
        EXPECT_NE(child.output.find(c.message), std::string::npos) << child.output;
        EXPECT_EQ(testing::read_file("database.dat"), old_bytes);
        EXPECT_FALSE(std::filesystem::exists("database.bak"));
    }
}

}  // namespace
}  // namespace harnex
