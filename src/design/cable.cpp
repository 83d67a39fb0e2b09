// The cable design screen: two picks, then the header, the pin columns and
// the hookup diagram for the pair of pin configuration codes.
#include "design/cable.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "design/hookup_tables.h"
#include "devices/picker.h"
#include "screen/console.h"
#include "screen/windows.h"
#include "shell/help.h"
#include "text/sections.h"
#include "util/strings.h"

namespace harnex {
namespace {

// Asks for two devices, looks up the wiring diagram for their pair of pin codes and prints it with
// both names above. design_cable runs the dialogue, and copies each pick before the next one is
// made. show_hookup checks the codes, chooses the table by their first letters and puts the
// computer on the left when a peripheral was picked first. The diagram lines come from a section
// of hookup.txt through write_diagram_line, which finds its window in a shared variable.
constexpr int name_width = 35;
constexpr int design_help_topic = 3;

// The window that write_diagram_line writes into; the section reader hands
// its handler nothing but the line.
int diagram_window = main_window;

struct chosen_device {
    char code[4];
    char name[name_width + 1];
};

// Copied out at once: the next pick may refill the record cache.
chosen_device copy_device(const device_record& record) {
    chosen_device device;
    // Exactly three bytes are copied, with no terminator among them counted on; the next line adds
    // it.
    std::memcpy(device.code, record.pin_config, 3);
    device.code[3] = '\0';
    std::memcpy(device.name, record.product, name_width);
    device.name[name_width] = '\0';
    return device;
}

// The code's number minus 1, its digits read as atoi reads them: leading
// blanks and tabs, an optional sign, digits up to the first other character.
int code_index(const char* code) {
    // An empty code must stop here, as the digits are read from the second character on. The
    // callers' range check rejects the -1.
    if (code[0] == '\0') return -1;
    const char* p = code + 1;
    while (*p == ' ' || *p == '\t') ++p;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    int value = 0;
    // The cap at 1000 keeps a long run of digits from overflowing, and 999 is still outside both
    // tables. "C07" gives 6, and a letter with no digits gives -1.
    for (; *p >= '0' && *p <= '9'; ++p) value = std::min(value * 10 + (*p - '0'), 1000);
    return (negative ? -value : value) - 1;
}

// Letters other than C, M included, get the bound of 15, which fits the rows and columns of both
// tables.
int code_bound(const char* code) { return code[0] == 'C' ? computer_codes : peripheral_codes; }
bool computer_side(char letter) { return letter == 'C' || letter == 'M'; }
bool peripheral_side(char letter) { return letter == 'P' || letter == 'T'; }

void write_lines(int window, std::initializer_list<const char*> lines) {
    for (const char* line : lines) win_puts(window, line);
}

// A name trimmed and centred in its half: (35 - length) / 2 blanks before it.
char* put_centred(char* out, const char* name) {
    // Writes no terminator and returns the end of the text, so the caller fills or ends the line.
    // A name of 10 letters gets 25 / 2 = 12 blanks and the result is out + 22.
    char trimmed[name_width + 1];
    std::snprintf(trimmed, sizeof trimmed, "%s", name);
    trim_blanks(trimmed);
    std::size_t length = std::strlen(trimmed);
    std::size_t before = (name_width - length) / 2;
    std::memset(out, ' ', before);
    std::memcpy(out + before, trimmed, length);
    return out + before + length;
}

}  // namespace

void write_diagram_line(const char* line) {
    // The indent uses part of win_printf's 128-byte buffer, so a very long line loses its end.
    win_printf(diagram_window, "                     %s", line);
}

int show_hookup(const char* first_code, const char* second_code, const char* first_name,
                const char* second_name, int window) {
    // Has to be set before show_section runs, because write_diagram_line reads it.
    diagram_window = window;
    int first = code_index(first_code);
    int second = code_index(second_code);
    // Both indexes must pass this check before they are used on the tables, which have no check of
    // their own.
    if (first < 0 || first >= code_bound(first_code)) {
        write_lines(window, {"The first device you selected is not stored in the data base\r\n",
                             "properly.  Please consult your dealer.\r\n"});
        return 0;
    }
    if (second < 0 || second >= code_bound(second_code)) {
        write_lines(window, {"The second device you selected is not stored in the data base\r\n",
                             "properly.  Please consult your dealer.\r\n"});
        return 0;
    }

    char first_letter = first_code[0];
    char second_letter = second_code[0];
    int diagram = 0;
    const char* left_name = first_name;
    const char* right_name = second_name;
    if (computer_side(first_letter) && peripheral_side(second_letter)) {
        // Rows are computers and columns peripherals: "C03" with "P05" reads [2][4].
        diagram = hookup_table_cp[first][second];
    } else if (peripheral_side(first_letter) && computer_side(second_letter)) {
        // The peripheral was picked first, so indexes and names are both swapped and the
        // computer's name stands on the left.
        diagram = hookup_table_cp[second][first];
        left_name = second_name;
        right_name = first_name;
    } else if (peripheral_side(first_letter) && peripheral_side(second_letter)) {
        write_lines(window, {"We are sorry but that configuration cannot be cabled\r\n",
                             "together.\r\n"});
        return 0;
    } else if (computer_side(first_letter) && computer_side(second_letter)) {
        // This table goes by the order of the picks, so the same two codes in reverse read a
        // different entry.
        diagram = hookup_table_cc[first][second];
        if (diagram == 0) {
            write_lines(window,
                        {"There are not enough control signals present to allow the\r\n",
                         "interface to function properly.  Please consult your vendor\r\n",
                         "for advice.\r\n"});
            return 0;
        }
    } else {
        // Reached when at least one letter is none of C, M, P and T.
        write_lines(window, {"Sorry, but we are unable to hook up that at this time.\r\n",
                             "Please consult your dealer.\r\n"});
        return 0;
    }

    char key[8];
    // Two digits with a leading zero, so diagram 7 is looked up as "G07".
    std::snprintf(key, sizeof key, "G%02d", diagram);

    char header[80];
    char* end = put_centred(header, left_name);
    // Fills the left half to its full 35 columns so that the right name is centred in its own
    // half.
    std::memset(end, ' ', static_cast<std::size_t>(header + name_width - end));
    end = put_centred(header + name_width, right_name);
    // Three bytes take the terminator along; the whole header needs at most 35 + 35 + 3 = 73.
    std::memcpy(end, "\r\n", 3);
    win_puts(window, header);
    win_puts(window, "               pins                               pins\r\n\n");

    if (show_section("hookup.txt", key, write_diagram_line) == 1) {
        write_lines(window,
                    {"\r\nPress Shift-PrtSc for a printout of this cable design.\r\n",
                     "Press any key to continue or press F1 for special notes on connections\r\n",
                     "involving modems to computers or synchronous connections."});
        return 1;
    }
    win_puts(window, "The wiring data file is incomplete.  Please inform your\r\n");
    win_printf(window, "dealer that hookup diagram %s is missing.\r\n", key);
    return 0;
}

// Returns 0 when either pick is abandoned, else the key that left the screen.
int design_cable() {
    win_putc(main_window, 12);
    win_puts(main_window, "Select the FIRST device to hook up:");
    const device_record* picked = pick_device();
    if (picked == nullptr) return 0;
    chosen_device first = copy_device(*picked);

    win_putc(main_window, 12);
    win_puts(main_window, "Select the SECOND device to hook up:");
    picked = pick_device();
    if (picked == nullptr) return 0;
    chosen_device second = copy_device(*picked);

    win_putc(main_window, 12);
    show_hookup(first.code, second.code, first.name, second.name, main_window);
    for (;;) {
        // F1 shows the help and waits again. This loop also holds the messages on the screen when
        // show_hookup printed no diagram.
        int key = con_read_key();
        if (key != key_f1) return key;
        show_help(design_help_topic);
    }
}

}  // namespace harnex
