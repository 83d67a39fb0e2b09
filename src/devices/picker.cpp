// The device picker: 20 lines of the database with a reverse-video bar.
#include "devices/picker.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "devices/database.h"
#include "screen/console.h"
#include "screen/windows.h"
#include "shell/help.h"
#include "util/strings.h"

namespace harnex {
namespace {

// Lets the user choose a device by moving a bar through the database, which is read record by
// record through the cache. pick_device owns the two windows and turns keys into changes of the
// picker's selected and top indexes; the picker redraws what changed. Between keys the selected
// record lies on the page, from top to top + page_lines - 1. The list window has exactly
// page_lines rows, so the two must change together.
constexpr int page_lines = 20;
constexpr int picker_help_topic = 2;

constexpr const char* instructions[] = {
    "Position the reverse video bar over the desired device and press\r\n",
    "<Enter>.  Use the up and down arrows and page up and page down keys\r\n",
    "to move.  Press a letter from A to Z for quick positioning.  F1 for more help.",
};

// Longer fields are cut to their column, which keeps the line at 25 + 2 + 30 + 2 + 6 + 12 = 77
// characters, within the buffer.
void draw_device_line(int window, const device_record& record, int attribute) {
    char line[80];
    std::snprintf(line, sizeof line, "%-25.25s  %-30.30s  Port: %-12.12s",
                  field_text(record.company).data(), field_text(record.product).data(),
                  field_text(record.port).data());
    win_put_glyphs_attr(window, line, attribute);
}

struct picker {
    int window;
    int selected = 0;
    int top = 0;

    // Asks by reading the record, which may refill the cache, so a record pointer must not be kept
    // across this call.
    bool exists(int index) const { return db_get_record(index) != nullptr; }

    // Draws the record's line if it can be read; false when it cannot.
    bool draw(int index) const {
        const device_record* record = db_get_record(index);
        if (record == nullptr) return false;
        win_goto(window, index - top, 0);
        draw_device_line(window, *record, index == selected ? attr_reverse : attr_normal);
        return true;
    }

    // The page from the top index, stopping at the first missing record.
    void draw_lines() const {
        for (int index = top; index < top + page_lines && draw(index); ++index) {
        }
    }

    void draw_page() const {
        win_putc(window, 12);
        draw_lines();
    }

    // Moves the bar to the record at index, scrolling by one line when it
    // leaves the page.
    void move_to(int index) {
        // The selection changes first, so that drawing the old line gives it the normal attribute,
        // and that happens before top moves, because draw derives the row from top. From record 19
        // with top 0, moving to 20 redraws row 19, scrolls, sets top to 1 and draws record 20 on
        // row 19. The index must be next to the old one.
        int old = selected;
        selected = index;
        draw(old);
        if (selected < top) {
            win_scroll_down(window, 1);
            top = selected;
        } else if (selected >= top + page_lines) {
            win_scroll_up(window, 1);
            top = selected - page_lines + 1;
        }
        draw(selected);
    }

    // The first letter of the company, upper-cased, as a signed byte: bytes
    // 128 to 255 count as smaller than every letter. A missing record counts
    // as smaller too, so that the backward search stops before it.
    signed char letter(int index) const {
        const device_record* record = db_get_record(index);
        if (record == nullptr) return SCHAR_MIN;
        return static_cast<signed char>(upcase_char(record->company[0]));
    }

    // Goes to the first record whose letter is not below the key, relying on the sorted order.
    // With companies in A, A, C and E, the key B finds C from either side; Z stays on the last
    // record, E. The exists test ends the forward search, since a missing record's letter is below
    // every key.
    void quick_position(signed char key) {
        if (letter(selected) < key) {
            while (exists(selected + 1) && letter(selected + 1) < key) ++selected;
            if (exists(selected + 1)) ++selected;
        } else {
            while (selected > 0 && letter(selected - 1) >= key) --selected;
        }
        top = selected;
        draw_page();
    }
};

}  // namespace

const device_record* pick_device() {
    int instruction_window = win_open(21, 0, 24, 79, border_none);
    for (const char* line : instructions) win_puts(instruction_window, line);
    picker list{win_open(1, 0, 20, 79, border_none)};

    auto close_windows = [&] {
        win_close(list.window);
        win_close(instruction_window);
    };

    // On an empty database this draws nothing and leaves the window free for the message.
    list.draw_lines();
    if (!list.exists(0)) {
        win_puts(list.window, "Sorry, but the data file is empty.  Please\r\n");
        win_puts(list.window, "contact your vendor.   Hit any key.");
        con_read_key();
        close_windows();
        return nullptr;
    }

    for (;;) {
        int key = con_read_key();
        if (key >= 'a' && key <= 'z') key -= 'a' - 'A';
        if (key >= 'A' && key <= 'Z') {
            list.quick_position(static_cast<signed char>(key));
            continue;
        }
        switch (key) {
        case key_f1:
            show_help(picker_help_topic);
            break;
        case key_enter:
            close_windows();
            // Read last, because earlier reads may have replaced the record in the cache.
            return db_get_record(list.selected);
        case key_esc:
        case key_ctrl_c:
            close_windows();
            return nullptr;
        case key_up:
            if (list.selected > 0) list.move_to(list.selected - 1);
            break;
        case key_down:
            if (list.exists(list.selected + 1)) list.move_to(list.selected + 1);
            break;
        case key_page_up:
            // Does nothing within the first 20 records. With selected 25 and top 10, the bar goes
            // to 5 and top is held at 0.
            if (list.selected >= page_lines) {
                list.selected -= page_lines;
                list.top = std::max(list.top - page_lines, 0);
                list.draw_page();
            }
            break;
        case key_page_down:
            // Moves only if a record exists a full page further on; the bar then keeps its row.
            if (list.exists(list.selected + page_lines)) {
                list.selected += page_lines;
                list.top += page_lines;
                list.draw_page();
            }
            break;
        default:
            break;
        }
    }
}

}  // namespace harnex
