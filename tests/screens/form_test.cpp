/*
 * Types into the device form through enter_device() and edit_device() and checks where the cursor
 * goes, what the screen shows and which bytes reach database.dat. Texts are kept by field number,
 * and push_form() turns them into the keys of a full pass through the form. After that pass come
 * the checks, the classifier, possibly a message, and the confirmation, so the keys for these must
 * be queued in that order before the call. A test that has to see a waiting screen lets the keys
 * run out and catches keys_exhausted.
 */
#include "screens/form.h"

#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "storage/database.h"
#include "screens/editor.h"
#include "console/windows.h"
#include "support/record_fixture.h"
#include "support/test_support.h"

namespace harnex {
namespace {

using testing::character_at;
using testing::read_file;
using testing::screen_line;
using testing::screen_row;
using testing::write_file;

// Also cuts a text that is longer than the width, since resize() works both ways.
std::string padded(std::string_view text, std::size_t width) {
    std::string out(text);
    out.resize(width, ' ');
    return out;
}

// The texts of a device by field number; fields not named stay empty.
using form_texts = std::map<int, std::string>;

// Computer side: pin 2 F, pin 4 F, pin 20 T give C04; on the peripheral
// side pin 5 T and no flow control pin give P02.
form_texts sample_device(const char* type, const char* flow) {
    // Pin p has its abbreviation in field 2p + 2 and its direction in field 2p + 3, so pin 20 is
    // in fields 42 and 43. Much of the text is in lower case because the form stores these fields
    // in upper case, while the names and notes keep theirs.
    return {
        {1, "Acme Widgets"}, {2, "Model 7 serial"}, {3, "Serial A"},
        {4, "cg"},           {6, "td"},             {7, "f"},
        {8, "rd"},           {9, "t"},              {10, "rts"},
        {11, "f"},           {12, "cts"},           {13, "t"},
        {16, "sg"},          {17, "n"},             {42, "dtr"},
        {43, "t"},           {52, "busy"},          {53, "T"},
        {54, flow},          {55, "yes"},           {56, "no"},
        {57, "First note, Mixed Case"},             {58, "second note"},
        {59, type},
    };
}

class form_test : public testing::console_test {
protected:
    void SetUp() override {
        console_test::SetUp();
        write_file("database.dat", "");
        ASSERT_TRUE(db_open());
    }

    void push_enters(int count) {
        for (int i = 0; i < count; ++i) console.push_keys({key_enter});
    }
    // Every field in table order, each ended by Enter: the last one ends the pass.
    void push_form(const form_texts& texts) {
        // A field without a text still gets its Enter. Leaving it out would put every later text
        // one field too early.
        for (int field = 1; field <= form_field_count; ++field) {
            auto text = texts.find(field);
            if (text != texts.end()) console.push_text(text->second);
            console.push_keys({key_enter});
        }
    }
    static std::string database() { return read_file("database.dat"); }
};

// Enter goes through the fields in number order, so from - 1 of them reach the field under test.
// The key then follows its link, and the 'Q' marks where the cursor landed. Field 5, pin 1's
// direction, leads right to pin 14 at column 56. Field 29, pin 13's direction, has no pin beside
// it and leads to the flow control field on row 17.
TEST_F(form_test, arrows_follow_the_field_links) {
    struct case_t {
        int from;
        int key;
        int row, column;  // where the next field starts on the screen
    } cases[] = {
        {1, key_up, 0, 9},           {1, key_down, 1, 9},
        {3, key_enter, 3, 17},       {3, key_down, 3, 17},
        {4, key_ctrl_left, 3, 17},   {4, key_ctrl_right, 3, 35},
        {5, key_up, 3, 35},          {5, key_ctrl_right, 3, 56},
        {7, key_up, 3, 35},          {27, key_ctrl_right, 14, 56},
        {28, key_down, 17, 14},      {29, key_down, 17, 31},
        {29, key_ctrl_right, 17, 14}, {29, key_right, 17, 14},
        {30, key_up, 2, 9},          {30, key_left, 3, 35},
        {31, key_up, 2, 9},          {31, key_ctrl_left, 3, 56},
        {33, key_ctrl_right, 4, 74}, {52, key_down, 18, 7},
        {53, key_down, 18, 7},       {55, key_up, 15, 35},
        {56, key_up, 17, 44},        {57, key_ctrl_right, 19, 66},
        {58, key_down, 19, 7},       {58, key_ctrl_right, 19, 66},
        {59, key_down, 19, 66},      {59, key_ctrl_left, 19, 7},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE("field " + std::to_string(c.from) + " key " + std::to_string(c.key));
        push_enters(c.from - 1);
        console.push_keys({c.key, 'Q', key_esc});
        EXPECT_EQ(enter_device(), 0);
        EXPECT_EQ(console.keys_left(), 0u);
        EXPECT_EQ(character_at(c.row, c.column), 'Q');
    }

    // Right at the end of the company text: the same field again, from its start.
    console.push_text("AB");
    console.push_keys({key_right, 'Q', key_esc});
    enter_device();
    EXPECT_EQ(screen_row(0).substr(9, 3), "QB ");
}

TEST_F(form_test, checks_send_the_cursor_back_with_the_bell) {
    // Line feed at once: the empty device type fails.
    console.push_keys({key_line_feed, 'Q', key_esc});
    EXPECT_EQ(enter_device(), 0);
    EXPECT_EQ(console.bells(), 1);
    EXPECT_EQ(character_at(19, 66), 'Q');

    // Pins 1 to 3 get t, f and x, pin 4 a space: x sends the cursor to its
    // field, then the empty device type to field 59.
    push_enters(4);
    // Typing starts in field 5, pin 1's direction. In each "\r\r" the first Enter ends a direction
    // and the second skips the next pin's abbreviation, so t, f, x and the space land in fields 5,
    // 7, 9 and 11. The first line feed stops at the x, which 'n' overwrites; the second gets as
    // far as the empty device type.
    console.push_text("t\r\rf\r\rx\r\r ");
    console.push_keys({key_line_feed, 'n', key_line_feed, 'Q', key_esc});
    EXPECT_EQ(enter_device(), 0);
    EXPECT_EQ(console.keys_left(), 0u);
    // One bell is from the first form, two are from this one: the x and the empty device type.
    EXPECT_EQ(console.bells(), 3);
    EXPECT_EQ(character_at(3, 35), 'T');
    EXPECT_EQ(character_at(4, 35), 'F');
    EXPECT_EQ(character_at(5, 35), 'N');
    EXPECT_EQ(character_at(19, 66), 'Q');
    EXPECT_EQ(database(), "");
}

TEST_F(form_test, complete_device_is_stored_as_its_372_bytes) {
    push_form(sample_device("m", "20"));
    console.push_text("y\r");
    EXPECT_EQ(enter_device(), 1);
    EXPECT_EQ(console.keys_left(), 0u);
    EXPECT_EQ(help_topic, 0);

    struct pin_t {
        const char* abbreviation;
        char direction;
    } pins[25] = {
        {"CG", ' '},  {"TD", 'F'}, {"RD", 'T'}, {"RTS", 'F'}, {"CTS", 'T'}, {"", ' '},
        {"SG", 'N'},  {"", ' '},   {"", ' '},   {"", ' '},    {"", ' '},    {"", ' '},
        {"", ' '},    {"", ' '},   {"", ' '},   {"", ' '},    {"", ' '},    {"", ' '},
        {"", ' '},    {"DTR", 'T'}, {"", ' '},  {"", ' '},    {"", ' '},    {"", ' '},
        {"BUSY", 'T'},
    };
    // The widths add up to the record: 30 + 50 + 20 + 4 = 104 up to the pins, 25 pins of 6 bytes
    // make 254, flow control, XON and ACK with 10 + 3 + 3 make 270, two notes of 50 make 370, and
    // the line end makes 372. The explicit length 4 keeps the zero byte after the code.
    std::string expected = padded("Acme Widgets", 30) + padded("Model 7 serial", 50) +
                           padded("Serial A", 20) + std::string("C04\0", 4);
    for (const pin_t& pin : pins)
        expected += padded(pin.abbreviation, 4) + pin.direction + std::string(1, '\0');
    expected += padded("20", 10) + "YES" + "NO " + padded("First note, Mixed Case", 50) +
                padded("second note", 50) + "\r\n";
    ASSERT_EQ(expected.size(), 372u);
    EXPECT_EQ(database(), expected);
}

// The pins are the same in each case, so the code depends on the device type alone: c and m take
// the computer side, t and p the peripheral side, in either letter case.
TEST_F(form_test, device_type_chooses_the_classifier) {
    struct case_t {
        const char* type;
        const char* flow;
        const char* code;
    } cases[] = {{"c", "", "C04"}, {"M", "", "C04"}, {"t", "", "P02"}, {"p", "", "P02"}};
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.type);
        write_file("database.dat", "");
        ASSERT_TRUE(db_open());
        push_form(sample_device(c.type, c.flow));
        console.push_text("y\r");
        enter_device();
        // The code follows company, product and port, 30 + 50 + 20 bytes, hence offset 100. The
        // length 4 takes in the literal's closing zero, which is stored too.
        EXPECT_EQ(database().substr(100, 4), std::string(c.code, 4));
    }
}

TEST_F(form_test, confirmation_answers) {
    struct case_t {
        const char* answers;
        bool stored;
    } cases[] = {
        {"y\r", true},    {"yes\r", true}, {"Y\r", true},
        {"x\r\ry\r", true},                    // asked again after x and the empty answer
        {"\x1by\r", true},                     // Esc with nothing typed: asked again
        {"n\r", false},   {"no\r", false}, {"N\r", false},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.answers);
        write_file("database.dat", "");
        ASSERT_TRUE(db_open());
        push_form(sample_device("c", ""));
        console.push_text(c.answers);
        if (!c.stored) console.push_keys({'Q', key_esc});  // back in pin 1's direction
        EXPECT_EQ(enter_device(), c.stored ? 1 : 0);
        EXPECT_EQ(console.keys_left(), 0u);
        // Exactly one record, so being asked again does not store the device twice.
        EXPECT_EQ(database().size(), c.stored ? 372u : 0u);
        if (!c.stored) {
            EXPECT_EQ(character_at(3, 35), 'Q');
        }
    }
}

TEST_F(form_test, unclassifiable_device_is_never_stored) {
    // No pin wired: neither classifier finds a configuration.
    console.push_keys({key_line_feed, 'c', key_enter});
    // Without a further key the call stops while the message is waiting, which keeps the message
    // on the screen for the checks below.
    EXPECT_THROW(enter_device(), keys_exhausted);
    EXPECT_EQ(screen_row(20).substr(1, 51), "Sorry, but I cannot determine the pin configuration");
    EXPECT_EQ(screen_row(21).substr(1, 57),
              "of that device.  If the item is incorrect, please correct");
    EXPECT_EQ(screen_row(22).substr(1, 58),
              "it.  Otherwise, please contanct your vendor.  Hit any key.");

    win_init();
    // The line feed fails on the empty device type and puts the cursor there for the 'p'. The
    // first space ends the message and returns to that field, the next Enter tries the unchanged
    // form again and brings the message back, and after the second space 'Q' shows where the
    // cursor is.
    console.push_keys({key_line_feed, 'p', key_enter, ' ', key_enter, ' ', 'Q', key_esc});
    EXPECT_EQ(enter_device(), 0);
    EXPECT_EQ(console.keys_left(), 0u);
    EXPECT_EQ(character_at(19, 66), 'Q');  // back in the device type
    EXPECT_EQ(database(), "");
}

// No pin configuration fits these: a terminal with only TD, RD and ground,
// a printer sending on pin 3 alone, and one with pin 2 but no direction.
form_texts terminal_with_data_only() {
    return {{1, "Plain Terminal"}, {2, "Glass TTY"}, {3, "Aux"}, {6, "td"}, {7, "f"},
            {8, "rd"},             {9, "t"},         {16, "sg"}, {17, "n"}, {59, "t"}};
}
form_texts printer_sending_on_pin_3() { return {{1, "Odd Printer"}, {8, "TD"}, {9, "F"}, {59, "p"}}; }
form_texts printer_without_data_pin() { return {{1, "Odd Printer"}, {6, "TD"}, {7, "N"}, {59, "p"}}; }

// Being asked depends on pin 2 or 3 carrying data. Transmit data sent on pin 3 is enough, but pin
// 2 marked N is not, and then the form goes back without a question.
TEST_F(form_test, a_device_no_code_fits_is_stored_uncoded_when_it_has_a_data_pin) {
    struct case_t {
        const char* name;
        form_texts device;
        const char* answers;  // after the key that ends the message
        bool asked, stored;
    } cases[] = {
        {"yes", terminal_with_data_only(), "y\r", true, true},
        {"asked again until y or n", terminal_with_data_only(), "x\r\rYES\r", true, true},
        {"no: back to the device type", terminal_with_data_only(), "n\r", true, false},
        {"sending on pin 3", printer_sending_on_pin_3(), "y\r", true, true},
        {"no data pin: not asked", printer_without_data_pin(), "", false, false},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.name);
        write_file("database.dat", "");
        ASSERT_TRUE(db_open());
        win_init();
        push_form(c.device);
        console.push_keys({' '});  // the "call" message's key
        // This first run stops before an answer, so it stores nothing and serves to look at the
        // screen. The second run types the same device again and goes on to the end.
        EXPECT_THROW(enter_device(), keys_exhausted);
        // The four underscores are the empty cells of the answer field.
        std::string question = "Store this device without a pin configuration? (y/n) ____";
        EXPECT_EQ(screen_row(20).substr(1, question.size()) == question, c.asked);

        win_init();
        push_form(c.device);
        console.push_keys({' '});
        console.push_text(c.answers);
        if (!c.stored) console.push_keys({'Q', key_esc});
        EXPECT_EQ(enter_device(), c.stored ? 1 : 0);
        EXPECT_EQ(console.keys_left(), 0u);
        std::string stored = database();
        ASSERT_EQ(stored.size(), c.stored ? 372u : 0u);
        if (c.stored) {
            EXPECT_EQ(stored.substr(0, 14), padded(c.device.at(1), 14));
            EXPECT_EQ(stored.substr(100, 4), std::string("   \0", 4));  // the blank code
        } else {
            EXPECT_EQ(character_at(19, 66), 'Q');  // back in the device type
        }
    }
}

TEST_F(form_test, an_edit_stored_without_a_pin_configuration_replaces_the_device) {
    // The device as the form stores it without a code.
    win_init();
    push_form(terminal_with_data_only());
    console.push_keys({' '});
    console.push_text("y\r");
    ASSERT_EQ(enter_device(), 1);
    const std::string uncoded = database();
    ASSERT_EQ(uncoded.size(), 372u);

    // Stored with a code, then edited and stored without one.
    std::string coded = uncoded;
    // Replaces three bytes, so the zero byte behind the code stays and the record keeps its
    // length.
    coded.replace(100, 3, "P13");
    write_file("database.dat", coded);
    ASSERT_TRUE(db_open());
    device_record stored;
    std::memcpy(&stored, coded.data(), sizeof stored);
    win_init();
    // No device type is typed although the record has no field for one. An empty type would fail
    // the check, so the edit form must start with one filled in. The space ends the message, and
    // "y" then accepts storing without a code.
    console.push_keys({key_line_feed, ' '});
    console.push_text("y\r");
    EXPECT_EQ(edit_device(0, stored), 1);
    EXPECT_EQ(console.keys_left(), 0u);
    // Still one record, equal to the first one byte for byte: the edit replaced the device and did
    // not add a second.
    EXPECT_EQ(database(), uncoded);
}

TEST_F(form_test, the_title_says_whether_a_device_is_added_or_edited) {
    std::filesystem::copy_file(testing::data_path("form.ent"), "form.ent");
    write_file("database.dat", "");
    ASSERT_TRUE(db_open());
    console.push_keys({key_esc});
    EXPECT_EQ(enter_device(), 0);
    EXPECT_EQ(screen_line(0).substr(50), "ADD A NEW DEVICE");
    win_init();
    console.push_keys({key_esc});
    // The database is empty, so there is no record 0 to replace. Esc ends the form before that
    // matters.
    EXPECT_EQ(edit_device(0, testing::make_record("Acme", "Modem", "Line")), 0);
    EXPECT_EQ(screen_line(0).substr(50), "EDIT A DEVICE");
    EXPECT_EQ(screen_line(0).substr(0, 8), "Company:");
}

TEST_F(form_test, esc_and_ctrl_c_store_nothing_and_the_next_form_is_empty) {
    std::string record = padded("Stored Before", 372);
    record.replace(370, 2, "\r\n");
    write_file("database.dat", record);
    ASSERT_TRUE(db_open());
    for (int key : {int(key_esc), int(key_ctrl_c)}) {
        console.push_text("ACME\rprod\r");
        console.push_keys({key});
        EXPECT_EQ(enter_device(), 0);
        EXPECT_EQ(help_topic, 0);
        EXPECT_EQ(database(), record);
    }
    // The line feed moves to the empty device type and Esc leaves, so text kept from the cancelled
    // forms would still show in the first two fields.
    console.push_keys({key_line_feed, key_esc});
    enter_device();
    EXPECT_EQ(screen_row(0).substr(9, 4), "    ");
    EXPECT_EQ(screen_row(1).substr(9, 4), "    ");
}

// F1 inside a help question opens another help on top of it, and the levels are then left from the
// innermost outwards. The 'y' typed on level 1 must survive the levels above it, because the Enter
// that answers that question comes only after they have closed.
TEST_F(form_test, f1_again_and_again_inside_the_help_questions) {
    console.push_text("ACME");
    console.push_keys({key_f1, ' ', 'y', key_f1});  // level 1: yes typed, then F1
    console.push_keys({' ', key_f1});                // level 2
    console.push_keys({' ', key_f1});                // level 3
    console.push_keys({' ', key_f1, 'n', key_enter});  // level 4: no slot left, the bell
    console.push_keys({key_enter});                  // level 3: no
    console.push_keys({key_enter});                  // level 2: no
    console.push_keys({key_enter, 'n', key_enter, ' ', ' ', ' '});  // level 1: the list
    console.push_keys({key_esc});
    EXPECT_EQ(enter_device(), 0);
    EXPECT_EQ(console.keys_left(), 0u);
    // The one bell is the F1 refused on level 4; the three nested openings before it are silent.
    EXPECT_EQ(console.bells(), 1);
    EXPECT_EQ(screen_row(0).substr(9, 5), "ACME ");
    EXPECT_EQ(win_current(), main_window);
}

}  // namespace
}  // namespace harnex
