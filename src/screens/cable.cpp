// The cable design screen: two picks, then the header, the pin columns and
// the hookup diagram for the pair of pin configuration codes.
#include "screens/cable.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "domain/cable_plan.h"
#include "domain/hookup_drawing.h"
#include "domain/hookup_tables.h"
#include "screens/picker.h"
#include "storage/database.h"
#include "console/console.h"
#include "console/windows.h"
#include "text/help.h"
#include "text/sections.h"
#include "util/strings.h"

namespace harnex {
namespace {

constexpr int name_width = 35;

// The window that write_diagram_line writes into; the section reader hands
// its handler nothing but the line.
struct cable_state {
    int diagram_window = main_window;
};

cable_state design;

// What the header and the lookup need of a chosen device: its code and the
// first 35 characters of its product name, each NUL-terminated.
struct device_label {
    char code[4];
    char name[name_width + 1];
};

device_label label_of(const device_record& record) {
    device_label label;
    std::memcpy(label.code, record.pin_config, 3);
    label.code[3] = '\0';
    std::memcpy(label.name, record.product, name_width);
    label.name[name_width] = '\0';
    return label;
}

void write_lines(int window, std::initializer_list<const char*> lines) {
    for (const char* line : lines) win_puts(window, line);
}

// A name trimmed and centred in its half: (35 - length) / 2 blanks before it.
char* put_centred(char* out, const char* name) {
    char trimmed[name_width + 1];
    std::snprintf(trimmed, sizeof trimmed, "%s", name);
    trim_blanks(trimmed);
    std::size_t length = std::strlen(trimmed);
    std::size_t before = (name_width - length) / 2;
    std::memset(out, ' ', before);
    std::memcpy(out + before, trimmed, length);
    return out + before + length;
}

// The two names centred over their halves, then the line marking the pin
// columns.
void write_header(int window, const char* left_name, const char* right_name) {
    char header[80];
    char* end = put_centred(header, left_name);
    std::memset(end, ' ', static_cast<std::size_t>(header + name_width - end));
    end = put_centred(header + name_width, right_name);
    std::memcpy(end, "\r\n", 3);
    win_puts(window, header);
    win_puts(window, "               pins                               pins\r\n\n");
}

void write_closing_lines(int window) {
    write_lines(window, {"\r\nPress Shift-PrtSc for a printout of this cable design.\r\n",
                         "Press any key to continue or press F1 for special notes on connections\r\n",
                         "involving modems to computers or synchronous connections."});
}

}  // namespace

void write_diagram_line(const char* line) {
    win_printf(design.diagram_window, "                     %s", line);
}

namespace {

// What stands on the screen when the tables give no diagram.
void write_lookup_message(int window, lookup_outcome outcome) {
    for (const char* line : lookup_message(outcome)) {
        win_puts(window, line);
        win_puts(window, "\r\n");
    }
}

}  // namespace

int show_hookup(const char* first_code, const char* second_code, const char* first_name,
                const char* second_name, int window) {
    design.diagram_window = window;
    const hookup_lookup lookup = look_up_diagram(first_code, second_code);
    if (lookup.outcome != lookup_outcome::diagram) {
        write_lookup_message(window, lookup.outcome);
        return 0;
    }
    char key[8];
    std::snprintf(key, sizeof key, "G%02d", lookup.diagram);
    write_header(window, lookup.swapped ? second_name : first_name,
                 lookup.swapped ? first_name : second_name);
    if (show_section("hookup.txt", key, write_diagram_line) == 1) {
        write_closing_lines(window);
        return 1;
    }
    win_puts(window, "The wiring data file is incomplete.  Please inform your\r\n");
    win_printf(window, "dealer that hookup diagram %s is missing.\r\n", key);
    return 0;
}

int show_cable_design(const device_record& first, const device_record& second, int window) {
    const device_label one = label_of(first);
    const device_label two = label_of(second);
    const cable_plan plan = plan_cable(first, second);
    if (plan.standard == standard_fit::right || (!plan.made && plan.obstacles.empty()))
        return show_hookup(one.code, two.code, one.name, two.name, window);
    if (!plan.made) {
        write_lookup_message(window, plan.lookup.outcome);
        for (const std::string& reason : plan.obstacles) {
            win_puts(window, reason.c_str());
            win_puts(window, "\r\n");
        }
        return 0;
    }
    design.diagram_window = window;
    write_header(window, plan.swapped ? two.name : one.name, plan.swapped ? one.name : two.name);
    // A line of the full width ends at the screen's edge, which already
    // moves the cursor to the next row.
    for (const std::string& line : draw_diagram(plan.cable))
        write_diagram_line((line.size() < diagram_width ? line + "\r\n" : line).c_str());
    write_closing_lines(window);
    return 1;
}

void cable_reset_state() { design = cable_state{}; }

int design_cable() {
    db_refresh();
    win_putc(main_window, 12);
    win_puts(main_window, "Select the FIRST device to hook up:");
    const device_record* picked = pick_device();
    if (picked == nullptr) return 0;
    // Copied out at once: the next pick may refill the record cache.
    const device_record first = *picked;

    win_putc(main_window, 12);
    win_puts(main_window, "Select the SECOND device to hook up:");
    picked = pick_device();
    if (picked == nullptr) return 0;
    const device_record second = *picked;

    win_putc(main_window, 12);
    show_cable_design(first, second, main_window);
    for (;;) {
        int key = con_read_key();
        if (key != key_f1) return key;
        show_help(design_help.number);
    }
}

}  // namespace harnex
