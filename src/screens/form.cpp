// Main-menu choice 2: the entry form for a new device.
#include "screens/form.h"

#include <array>
#include <cstring>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "domain/classifier.h"
#include "screens/editor.h"
#include "screens/store_messages.h"
#include "screens/entry_help.h"
#include "console/console.h"
#include "console/windows.h"
#include "text/text_file.h"
#include "util/strings.h"

namespace harnex {
namespace {

// The texts of fields 1 to 58, each with room for its field and the NUL.
// The pin configuration slot is edited by no field and so stays empty.
struct form_texts {
    struct pin_texts {
        char abbreviation[sizeof(pin_entry::abbreviation) + 1];
        char direction[2];
    };
    char company[sizeof(device_record::company) + 1];
    char product[sizeof(device_record::product) + 1];
    char port[sizeof(device_record::port) + 1];
    char pin_config[sizeof(device_record::pin_config) + 1];
    pin_texts pins[pin_count];
    char flow_control[sizeof(device_record::flow_control) + 1];
    char xon[sizeof(device_record::xon) + 1];
    char ack[sizeof(device_record::ack) + 1];
    char note1[sizeof(device_record::note1) + 1];
    char note2[sizeof(device_record::note2) + 1];
};

// What the form holds between its fields' edits.
struct form_state {
    form_texts texts;
    // Field 59: C computer, M modem, P printer, T terminal. Not stored.
    char device_type[2];
};

form_state form;

}  // namespace

// Row and column count from 1; links name fields, 0 keeping the current one.
constexpr std::array<form_field, form_field_count> form_fields = {{
    { 1, 10, 30,  0,  2,  0,  0, form.texts.company},  // 1 company
    { 2, 10, 50,  1,  3,  0,  0, form.texts.product},  // 2 product
    { 3, 10, 20,  2,  4,  0,  0, form.texts.port},  // 3 port
    { 4, 18,  4,  3,  6,  0,  5, form.texts.pins[0].abbreviation},  // 4 pin 1 abbreviation
    { 4, 36,  1,  0,  7,  4, 30, form.texts.pins[0].direction},  // 5 pin 1 direction
    { 5, 18,  4,  4,  8,  0,  7, form.texts.pins[1].abbreviation},  // 6 pin 2 abbreviation
    { 5, 36,  1,  5,  9,  6, 32, form.texts.pins[1].direction},  // 7 pin 2 direction
    { 6, 18,  4,  6, 10,  0,  9, form.texts.pins[2].abbreviation},  // 8 pin 3 abbreviation
    { 6, 36,  1,  7, 11,  8, 34, form.texts.pins[2].direction},  // 9 pin 3 direction
    { 7, 18,  4,  8, 12,  0, 11, form.texts.pins[3].abbreviation},  // 10 pin 4 abbreviation
    { 7, 36,  1,  9, 13, 10, 36, form.texts.pins[3].direction},  // 11 pin 4 direction
    { 8, 18,  4, 10, 14,  0, 13, form.texts.pins[4].abbreviation},  // 12 pin 5 abbreviation
    { 8, 36,  1, 11, 15, 12, 38, form.texts.pins[4].direction},  // 13 pin 5 direction
    { 9, 18,  4, 12, 16,  0, 15, form.texts.pins[5].abbreviation},  // 14 pin 6 abbreviation
    { 9, 36,  1, 13, 17, 14, 40, form.texts.pins[5].direction},  // 15 pin 6 direction
    {10, 18,  4, 14, 18,  0, 17, form.texts.pins[6].abbreviation},  // 16 pin 7 abbreviation
    {10, 36,  1, 15, 19, 16, 42, form.texts.pins[6].direction},  // 17 pin 7 direction
    {11, 18,  4, 16, 20,  0, 19, form.texts.pins[7].abbreviation},  // 18 pin 8 abbreviation
    {11, 36,  1, 17, 21, 18, 44, form.texts.pins[7].direction},  // 19 pin 8 direction
    {12, 18,  4, 18, 22,  0, 21, form.texts.pins[8].abbreviation},  // 20 pin 9 abbreviation
    {12, 36,  1, 19, 23, 20, 46, form.texts.pins[8].direction},  // 21 pin 9 direction
    {13, 18,  4, 20, 24,  0, 23, form.texts.pins[9].abbreviation},  // 22 pin 10 abbreviation
    {13, 36,  1, 21, 25, 22, 48, form.texts.pins[9].direction},  // 23 pin 10 direction
    {14, 18,  4, 22, 26,  0, 25, form.texts.pins[10].abbreviation},  // 24 pin 11 abbreviation
    {14, 36,  1, 23, 27, 24, 50, form.texts.pins[10].direction},  // 25 pin 11 direction
    {15, 18,  4, 24, 28,  0, 27, form.texts.pins[11].abbreviation},  // 26 pin 12 abbreviation
    {15, 36,  1, 25, 29, 26, 52, form.texts.pins[11].direction},  // 27 pin 12 direction
    {16, 18,  4, 26, 54,  0, 29, form.texts.pins[12].abbreviation},  // 28 pin 13 abbreviation
    {16, 36,  1, 27, 55, 28, 54, form.texts.pins[12].direction},  // 29 pin 13 direction
    { 4, 57,  4,  3, 32,  5, 31, form.texts.pins[13].abbreviation},  // 30 pin 14 abbreviation
    { 4, 75,  1,  3, 33, 30,  0, form.texts.pins[13].direction},  // 31 pin 14 direction
    { 5, 57,  4, 30, 34,  7, 33, form.texts.pins[14].abbreviation},  // 32 pin 15 abbreviation
    { 5, 75,  1, 31, 35, 32,  0, form.texts.pins[14].direction},  // 33 pin 15 direction
    { 6, 57,  4, 32, 36,  9, 35, form.texts.pins[15].abbreviation},  // 34 pin 16 abbreviation
    { 6, 75,  1, 33, 37, 34,  0, form.texts.pins[15].direction},  // 35 pin 16 direction
    { 7, 57,  4, 34, 38, 11, 37, form.texts.pins[16].abbreviation},  // 36 pin 17 abbreviation
    { 7, 75,  1, 35, 39, 36,  0, form.texts.pins[16].direction},  // 37 pin 17 direction
    { 8, 57,  4, 36, 40, 13, 39, form.texts.pins[17].abbreviation},  // 38 pin 18 abbreviation
    { 8, 75,  1, 37, 41, 38,  0, form.texts.pins[17].direction},  // 39 pin 18 direction
    { 9, 57,  4, 38, 42, 15, 41, form.texts.pins[18].abbreviation},  // 40 pin 19 abbreviation
    { 9, 75,  1, 39, 43, 40,  0, form.texts.pins[18].direction},  // 41 pin 19 direction
    {10, 57,  4, 40, 44, 17, 43, form.texts.pins[19].abbreviation},  // 42 pin 20 abbreviation
    {10, 75,  1, 41, 45, 42,  0, form.texts.pins[19].direction},  // 43 pin 20 direction
    {11, 57,  4, 42, 46, 19, 45, form.texts.pins[20].abbreviation},  // 44 pin 21 abbreviation
    {11, 75,  1, 43, 47, 44,  0, form.texts.pins[20].direction},  // 45 pin 21 direction
    {12, 57,  4, 44, 48, 21, 47, form.texts.pins[21].abbreviation},  // 46 pin 22 abbreviation
    {12, 75,  1, 45, 49, 46,  0, form.texts.pins[21].direction},  // 47 pin 22 direction
    {13, 57,  4, 46, 50, 23, 49, form.texts.pins[22].abbreviation},  // 48 pin 23 abbreviation
    {13, 75,  1, 47, 51, 48,  0, form.texts.pins[22].direction},  // 49 pin 23 direction
    {14, 57,  4, 48, 52, 25, 51, form.texts.pins[23].abbreviation},  // 50 pin 24 abbreviation
    {14, 75,  1, 49, 53, 50,  0, form.texts.pins[23].direction},  // 51 pin 24 direction
    {15, 57,  4, 50, 57, 27, 53, form.texts.pins[24].abbreviation},  // 52 pin 25 abbreviation
    {15, 75,  1, 51, 57, 52,  0, form.texts.pins[24].direction},  // 53 pin 25 direction
    {18, 15, 10, 28, 57,  0, 55, form.texts.flow_control},  // 54 flow control
    {18, 32,  3, 29, 57, 54, 56, form.texts.xon},  // 55 XON
    {18, 45,  3,  0, 57, 55,  0, form.texts.ack},  // 56 ACK
    {19,  8, 50, 54, 58,  0, 59, form.texts.note1},  // 57 note 1
    {20,  8, 50, 57,  0,  0, 59, form.texts.note2},  // 58 note 2
    {20, 67,  1, 57,  0, 58,  0, form.device_type},  // 59 device type
}};

namespace {


constexpr bool links_and_places_valid() {
    for (const form_field& field : form_fields) {
        for (int link : {field.up, field.down, field.left, field.right})
            if (link < 0 || link > form_field_count) return false;
        if (field.row < 1 || field.row > screen_rows || field.column < 1 ||
            field.column - 1 + field.length > screen_columns)
            return false;
    }
    return true;
}
static_assert(links_and_places_valid());

constexpr int first_direction_field = 5;
constexpr int last_direction_field = 53;
constexpr int device_type_field = 59;

const form_field& field_at(int number) { return form_fields[number - 1]; }

void goto_field(int number) {
    const form_field& field = field_at(number);
    win_goto(main_window, field.row - 1, field.column - 1);
}

int follow(int current, int link) { return link != 0 ? link : current; }

// Edits fields from the given one until the user finishes the form (true)
// or leaves it with Esc or Ctrl+C (false).
bool editing_pass(int current) {
    help_topic = entry_help.number;
    while (current >= 1 && current <= form_field_count) {
        const form_field& field = field_at(current);
        goto_field(current);
        edit_field(field.buffer, field.length, main_window);
        switch (last_key) {
        case key_esc:
        case key_ctrl_c:
            help_topic = 0;
            return false;
        case key_line_feed:
            help_topic = 0;
            return true;
        case key_up:
            current = follow(current, field.up);
            break;
        case key_down:
            current = follow(current, field.down);
            break;
        case key_ctrl_right:
            current = follow(current, field.right);
            break;
        case key_ctrl_left:
            current = follow(current, field.left);
            break;
        case key_enter:
            ++current;
            break;
        default:
            break;
        }
    }
    help_topic = 0;
    return true;
}

void show_fields() {
    for (int number = 1; number <= form_field_count; ++number) {
        goto_field(number);
        win_puts(main_window, field_at(number).buffer);
    }
}

// Upper-cases every field but company, product, port and the notes, and
// shows the result.
void upcase_fields() {
    for (int number = 4; number <= 56; ++number) upcase_in_place(field_at(number).buffer);
    upcase_in_place(form.device_type);
    show_fields();
}

// The first direction field that holds anything but nothing, a space, T,
// F or N; 0 when all are good.
int bad_direction_field() {
    for (int number = first_direction_field; number <= last_direction_field; number += 2) {
        const char* text = field_at(number).buffer;
        if (text[0] != '\0' && std::strchr(" TFN", text[0]) == nullptr) return number;
    }
    return 0;
}

bool device_type_valid() {
    return form.device_type[0] != '\0' && std::strchr("CPTM", form.device_type[0]) != nullptr;
}

void explain_call() {
    int window = win_open(20, 1, 23, 78, border_single);
    win_puts(window, "Sorry, but I cannot determine the pin configuration\r\n");
    win_puts(window, "of that device.  If the item is incorrect, please correct\r\n");
    win_puts(window, "it.  Otherwise, please contanct your vendor.  Hit any key.");
    con_read_key();
    win_close(window);
}

// Asks in the window until the answer begins with y or n; true for y.
bool answered_yes(int window, const char* question) {
    char answer;
    do {
        answer = upcase_char(prompt_line(window, question, 0, 4)[0]);
    } while (answer != 'Y' && answer != 'N');
    return answer == 'Y';
}

// Shows the code and asks whether it is right.
bool confirmed(const char* code) {
    int window = win_open(20, 1, 23, 78, border_single);
    win_printf(window, "Pin Configuration = %s\r\n", code);
    bool correct = answered_yes(window, "Is this item correct? (y/n) ");
    win_close(window);
    return correct;
}

// Asks whether to store the device that no pin configuration fits.
bool uncoded_wanted() {
    int window = win_open(20, 1, 23, 78, border_single);
    bool wanted = answered_yes(window, "Store this device without a pin configuration? (y/n) ");
    win_close(window);
    return wanted;
}

// The text into a record field, blank-padded to its width.
template <std::size_t width, std::size_t size>
void put_text(char (&field)[width], const char (&text)[size]) {
    static_assert(size == width + 1);
    std::size_t length = strnlen(text, width);
    std::memcpy(field, text, length);
    std::memset(field + length, ' ', width - length);
}

// A record field into a form text: its bytes up to a zero byte, without
// the blanks that pad it.
template <std::size_t size, std::size_t width>
void take_text(char (&text)[size], const char (&field)[width]) {
    static_assert(size == width + 1);
    std::size_t length = strnlen(field, width);
    while (length > 0 && field[length - 1] == ' ') --length;
    std::memcpy(text, field, length);
    std::memset(text + length, 0, size - length);
}

void show_empty_form() {
    win_putc(main_window, 12);
    show_text_file("form.ent", main_window, 0);
}

// The form's title says that a stored device is being edited, where
// form.ent gives the new device's title.
void show_edit_title() {
    constexpr std::string_view add_title = "ADD A NEW DEVICE";
    constexpr std::string_view edit_title = "EDIT A DEVICE";
    const std::span<const cell, screen_cells> cells = con_screen_memory();
    for (int row = 0; row < screen_rows; ++row) {
        std::string text(screen_columns, ' ');
        for (int column = 0; column < screen_columns; ++column)
            text[static_cast<std::size_t>(column)] = static_cast<char>(cells[row * screen_columns + column] & 0xFF);
        const std::size_t found = text.find(add_title);
        if (found == std::string::npos) continue;
        std::string title(edit_title);
        title.resize(add_title.size(), ' ');
        win_goto(main_window, row, static_cast<int>(found));
        win_puts(main_window, title.c_str());
        return;
    }
}

}  // namespace

void record_to_form(const device_record& record) {
    std::memset(&form.texts, 0, sizeof form.texts);
    take_text(form.texts.company, record.company);
    take_text(form.texts.product, record.product);
    take_text(form.texts.port, record.port);
    for (int pin = 0; pin < pin_count; ++pin) {
        take_text(form.texts.pins[pin].abbreviation, record.pins[pin].abbreviation);
        char direction = record.pins[pin].direction;
        form.texts.pins[pin].direction[0] = direction != ' ' ? direction : '\0';
    }
    take_text(form.texts.flow_control, record.flow_control);
    take_text(form.texts.xon, record.xon);
    take_text(form.texts.ack, record.ack);
    take_text(form.texts.note1, record.note1);
    take_text(form.texts.note2, record.note2);
    // The code's first letter tells the side: C for computers and modems,
    // P for printers and terminals, which classify alike.
    std::memset(form.device_type, 0, sizeof form.device_type);
    if (record.pin_config[0] == 'C' || record.pin_config[0] == 'P') form.device_type[0] = record.pin_config[0];
}

void form_to_record(device_record& record) {
    record = blank_record();
    put_text(record.company, form.texts.company);
    put_text(record.product, form.texts.product);
    put_text(record.port, form.texts.port);
    put_text(record.pin_config, form.texts.pin_config);
    for (int pin = 0; pin < pin_count; ++pin) {
        put_text(record.pins[pin].abbreviation, form.texts.pins[pin].abbreviation);
        char direction = form.texts.pins[pin].direction[0];
        record.pins[pin].direction = direction != '\0' ? direction : ' ';
    }
    put_text(record.flow_control, form.texts.flow_control);
    put_text(record.xon, form.texts.xon);
    put_text(record.ack, form.texts.ack);
    put_text(record.note1, form.texts.note1);
    put_text(record.note2, form.texts.note2);
}

namespace {

// Edits the form until it is left (0) or its device is confirmed and
// handed to store (1).
int fill_in_form(const std::function<void(const device_record&)>& store) {
    int current = 1;
    for (;;) {
        if (!editing_pass(current)) return 0;
        upcase_fields();

        if (int bad = bad_direction_field(); bad != 0) {
            win_putc(main_window, 7);
            current = bad;
            continue;
        }
        if (!device_type_valid()) {
            win_putc(main_window, 7);
            current = device_type_field;
            continue;
        }

        device_record record;
        form_to_record(record);
        const char* code = classify_for_type(form.device_type[0], record);
        if (std::strcmp(code, "call") == 0) {
            explain_call();
            if (has_data_pin(record) && uncoded_wanted()) {
                // Stored with the blank code form_to_record gave it.
                store(record);
                return 1;
            }
            current = device_type_field;
            continue;
        }
        std::memcpy(record.pin_config, code, sizeof record.pin_config);
        if (!confirmed(code)) {
            current = first_direction_field;
            continue;
        }
        store(record);
        return 1;
    }
}

}  // namespace

void form_reset_state() { form = form_state{}; }

int enter_device() {
    show_empty_form();
    form_reset_state();
    return fill_in_form([](const device_record& record) { db_insert_record(record); });
}

int edit_device(int index, const device_record& stored) {
    show_empty_form();
    show_edit_title();
    record_to_form(stored);
    show_fields();
    return fill_in_form([&](const device_record& edited) { db_replace_record(index, stored, edited); });
}

}  // namespace harnex
