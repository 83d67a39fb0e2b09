// Help topic 1: the entry form's help text, then the list of signal
// abbreviations on the screen and, on request, on paper.
#include "screens/entry_help.h"

#include "domain/abbreviations.h"
#include "platform/spooler.h"
#include "screens/editor.h"
#include "console/console.h"
#include "console/windows.h"
#include "text/text_file.h"

namespace harnex {
namespace {

// Only the first character counts, so "yes" and "Y" both agree, and an empty answer, whose first
// character is NUL, means no.
bool is_yes(const char* answer) { return answer[0] == 'y' || answer[0] == 'Y'; }

// Lines of the list, the same on the screen and on paper.
void write_pair(int window, print_spooler* printer, const char* abbreviation, const char* name) {
    win_printf(window, "%s  %s\r\n", abbreviation, name);
    if (printer == nullptr) return;
    printer->write(abbreviation);
    printer->write("  ");
    printer->write(name);
    printer->write("\n");
}

// A null printer lists on the screen only.
void show_abbreviations(int window, print_spooler* printer) {
    int lines = 0;
    // The table is flat, an abbreviation followed by its name, hence the step of two; the bound
    // keeps i + 1 inside it.
    for (int i = 0; i + 1 < abbreviation_count; i += 2) {
        // The pair written right after a pause is not counted: the first page holds 23 pairs,
        // later ones 24, which with the prompt fill 25 rows.
        if (++lines > 23) {
            win_puts(window, "Press any key for more...");
            con_read_key();
            win_puts(window, "\r\n");
            lines = 0;
        }
        write_pair(window, printer, abbreviation_table[i], abbreviation_table[i + 1]);
    }
    win_puts(window, "NOTE:  The abbreviation is usually made up of\n\r");
    win_puts(window, "the first letter(s) of the signal name.\n\r");
    if (printer != nullptr) {
        printer->write("NOTE:  The abbreviation is usually made up of\n");
        printer->write("the first letter(s) of the signal name.\n");
    }
    // The caller waits for this key.
    win_puts(window, "Press any key to return to the entry form.");
}

}  // namespace

void show_entry_help(int window) {
    show_text_file("new.hlp", window, 0);
    win_puts(window, "Press any key to continue...");
    con_read_key();
    win_puts(window, "\r\n\r\n");
    // Esc or Enter on an empty field also ends the prompt, since the minimum length is 0, and
    // counts as no.
    if (!is_yes(prompt_line(window, "Do you need a list of abbreviations? (y/n) ", 0, 4))) return;

    win_printf(window, "There are %d abbreviations.  ", abbreviation_count / 2);
    if (is_yes(prompt_line(window, "Do you want a paper copy? (y/n) ", 0, 4))) {
        // The spooler lives only for this block, so it is destroyed before the final key wait.
        print_spooler printer;
        show_abbreviations(window, &printer);
    } else {
        show_abbreviations(window, nullptr);
    }
    con_read_key();
}

}  // namespace harnex
