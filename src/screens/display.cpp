// Main-menu choice 1: the chosen device's record on one screen.
#include "screens/display.h"

#include <cstdarg>
#include <cstdio>

#include "domain/abbreviations.h"
#include "storage/database.h"
#include "screens/picker.h"
#include "screens/form.h"
#include "screens/loopback.h"
#include "screens/store_messages.h"
#include "console/console.h"
#include "console/windows.h"
#include "text/help.h"
#include "util/strings.h"

namespace harnex {
namespace {

// The pins shown in the left half; the rest go to the right half.
constexpr int left_half_pins = 13;

constexpr int edit_hint_row = 23;
constexpr int question_row = 24;

// Asks on the bottom line until the answer is y or n (Esc counts as n).
bool delete_confirmed() {
    win_goto(main_window, question_row, 0);
    win_puts(main_window, "Delete this device? (y/n) ");
    for (;;) {
        switch (con_read_key()) {
        case 'y':
        case 'Y':
            return true;
        case 'n':
        case 'N':
        case key_esc:
            return false;
        default:
            win_putc(main_window, 7);
        }
    }
}

bool pin_in_use(const pin_entry& entry) {
    for (char c : entry.abbreviation)
        if (c != ' ') return true;
    return entry.direction != ' ';
}

// Formatted record text at the cursor, every byte shown as stored: control
// bytes of a damaged record appear as their glyphs instead of acting.
__attribute__((format(printf, 1, 2))) void put_record_text(const char* format, ...) {
    char text[128];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    win_put_glyphs(main_window, text);
}

void end_line() { win_puts(main_window, "\r\n"); }

// The whole record on the screen, with the prompt and the hint under it.
void draw_device(const device_record& record) {
    win_putc(main_window, 12);
    put_record_text("COMPANY: %-30.30s", field_text(record.company).data());
    end_line();
    put_record_text("PRODUCT: %-50.50s", field_text(record.product).data());
    end_line();
    put_record_text("PORT: %-20.20s  PIN CONFIG: %-3.3s", field_text(record.port).data(),
                    field_text(record.pin_config).data());
    end_line();

    int shown = 0;
    for (int pin = 1; pin <= pin_count; ++pin) {
        const pin_entry& entry = record.pins[pin - 1];
        if (!pin_in_use(entry)) continue;
        if (shown < left_half_pins)
            win_goto(main_window, shown + 3, 0);
        else
            win_goto(main_window, shown - 10, 39);
        win_printf(main_window, "PIN %2d:", pin);
        show_pin(entry);
        ++shown;
    }

    win_goto(main_window, 18, 0);
    put_record_text("FLOW CTRL: %10.10s  XON: %3.3s  ACK: %3.3s", field_text(record.flow_control).data(),
                    field_text(record.xon).data(), field_text(record.ack).data());
    end_line();
    put_record_text("NOTE 1: %50.50s", field_text(record.note1).data());
    end_line();
    put_record_text("NOTE 2: %50.50s", field_text(record.note2).data());

    win_goto(main_window, 22, 0);
    win_puts(main_window, "Press F1 for help or any other key when done...");
    win_goto(main_window, edit_hint_row, 0);
    win_puts(main_window, "E edits this device, Del deletes it, L shows its loopback plug.");
}

}  // namespace

void show_pin(const pin_entry& entry) {
    char abbreviation[5];
    upcase_copy(abbreviation, entry.abbreviation, 4);
    abbreviation[4] = '\0';

    char stored_direction[2] = {entry.direction, '\0'};
    const char* direction = stored_direction;
    switch (upcase_char(entry.direction)) {
    case 'F':
        direction = "FROM";
        break;
    case 'N':
        direction = "N/A";
        break;
    case 'T':
        direction = "TO";
        break;
    default:
        break;
    }
    put_record_text("%-4.4s %-22.22s %-4.4s", abbreviation, abbreviation_name(abbreviation),
                    direction);
    end_line();
}

int show_device() {
    win_puts(main_window, "Please select the device to display:");
    const device_record* picked = pick_device();
    if (picked == nullptr) return 0;
    const int index = db_index_of(picked);
    // The picker's record lives in the cache; nothing reads the database
    // while it is shown, but a copy keeps that from mattering.
    const device_record record = *picked;

    draw_device(record);
    for (;;) {
        int key = con_read_key();
        if (key == key_f1) {
            show_help(product_help.number);
        } else if (key == 'L' || key == 'l') {
            // Any key that leaves the plug's page returns to the display.
            show_loopback_plug(record, main_window);
            draw_device(record);
        } else if (key == 'E' || key == 'e') {
            edit_device(index, record);
            return key;
        } else {
            if (key == key_delete && delete_confirmed()) db_delete_record(index, record);
            return key;
        }
    }
}

}  // namespace harnex
