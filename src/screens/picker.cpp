// The device picker: 20 lines of the database with a reverse-video bar.
#include "screens/picker.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

#include "console/console.h"
#include "console/windows.h"
#include "screens/editor.h"
#include "storage/database.h"
#include "text/help.h"
#include "util/strings.h"

namespace harnex {
namespace {

constexpr int page_lines = 20;
// The search prompt, on the instruction window's free last line. The text
// is as long as the longest field it is looked for in, the product.
constexpr int search_line = 3;
constexpr const char* search_prompt = "Find: ";
constexpr int search_length = sizeof(device_record::product);

constexpr const char* instructions[] = {
    "Position the reverse video bar over the desired device and press\r\n",
    "<Enter>.  Use the up and down arrows and page up and page down keys\r\n",
    "to move.  Press a letter from A to Z for quick positioning.  F1 for more help.",
};

void draw_device_line(int window, const device_record& record, int attribute) {
    char line[80];
    std::snprintf(line, sizeof line, "%-25.25s  %-30.30s  Port: %-12.12s",
                  field_text(record.company).data(), field_text(record.product).data(),
                  field_text(record.port).data());
    win_put_glyphs_attr(window, line, attribute);
}

// While the search prompt is up: its window current (the hardware cursor
// follows the current window), the cursor shown and F1 on the picker's help.
// All three are given back when it ends.
class search_prompt_state {
public:
    explicit search_prompt_state(int window)
        : kept_window_(win_current()),
          kept_help_topic_(std::exchange(help_topic, picker_help.number)),
          cursor_was_visible_(con_cursor_visible()) {
        win_select(window);
        con_show_cursor();
    }
    search_prompt_state(const search_prompt_state&) = delete;
    search_prompt_state& operator=(const search_prompt_state&) = delete;
    ~search_prompt_state() {
        if (!cursor_was_visible_) con_hide_cursor();
        help_topic = kept_help_topic_;
        win_select(kept_window_);
    }

private:
    int kept_window_;
    int kept_help_topic_;
    bool cursor_was_visible_;
};

// Asks for the text to find on the instruction window's last line. False
// when the user cancels with Esc or Ctrl+C; otherwise the typed text, which
// may be empty. The line is blank again afterwards.
bool ask_search_text(int window, std::string& text) {
    search_prompt_state prompt(window);
    char typed[search_length + 1] = {};
    win_goto(window, search_line, 0);
    win_puts(window, search_prompt);
    int field_column = win_cursor_col(window);
    // Keys that only leave the field (arrows at its ends) go on editing it.
    do {
        win_goto(window, search_line, field_column);
        edit_field(typed, search_length, window);
    } while (last_key != key_enter && last_key != key_line_feed && last_key != key_esc &&
             last_key != key_ctrl_c);
    win_goto(window, search_line, 0);
    win_puts(window, std::string(static_cast<std::size_t>(field_column + search_length), ' ').c_str());
    if (last_key == key_esc || last_key == key_ctrl_c) return false;
    text = typed;
    return true;
}

struct picker {
    int window;
    int selected = 0;
    int top = 0;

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

    // The next record after the selected one, going round to record 0, that
    // matches the text; -1 when none does (the selected one is tried last).
    int find_match(std::string_view upper_word) const { return db_find_next(selected, upper_word); }

    // Moves the bar to the record; one off the page comes on its first line.
    void jump_to(int index) {
        if (index >= top && index < top + page_lines) {
            int old = selected;
            selected = index;
            draw(old);
            draw(selected);
        } else {
            selected = index;
            top = index;
            draw_page();
        }
    }

    // The search on "/": the typed text, or the last one again when nothing
    // is typed. No match rings the bell and leaves the bar where it was.
    void search(int prompt_window, std::string& last_text) {
        std::string text;
        if (!ask_search_text(prompt_window, text)) return;
        if (!text.empty()) {
            std::transform(text.begin(), text.end(), text.begin(), upcase_char);
            last_text = text;
        }
        if (last_text.empty()) return;
        int found = find_match(last_text);
        if (found < 0)
            win_putc(window, 7);
        else
            jump_to(found);
    }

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
    // Another copy of the program may have changed the file since.
    db_refresh();
    int instruction_window = win_open(21, 0, 24, 79, border_none);
    for (const char* line : instructions) win_puts(instruction_window, line);
    picker list{win_open(1, 0, 20, 79, border_none)};

    auto close_windows = [&] {
        win_close(list.window);
        win_close(instruction_window);
    };

    std::string last_search;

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
            show_help(picker_help.number);
            break;
        case '/':
            list.search(instruction_window, last_search);
            break;
        case key_enter:
            close_windows();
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
            if (list.selected >= page_lines) {
                list.selected -= page_lines;
                list.top = std::max(list.top - page_lines, 0);
                list.draw_page();
            }
            break;
        case key_page_down:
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
