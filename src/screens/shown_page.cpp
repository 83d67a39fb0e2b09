/*
 * Puts page lines into a window as glyphs, and separately joins such lines into one text for the
 * spooler, returning the outcome as a status string instead of drawing it.
 */
#include "screens/shown_page.h"

#include "console/console.h"
#include "console/windows.h"
#include "domain/cable_page.h"
#include "platform/spooler.h"

namespace harnex {

void write_page_line(int window, const std::string& line) {
    win_put_glyphs(window, line);
    if (line.size() < static_cast<std::size_t>(screen_columns)) win_puts(window, "\r\n");
}

std::string print_page(const std::vector<std::string>& lines) {
    const result<std::string> printed = print_text(page_text(lines));
    if (printed) return "Sent to the printer.";
    // One row of the screen, the full stop included.
    std::string status = "Not printed: " + printed.error();
    // On an 80-column screen the text is cut to 78 bytes, so with the full stop it takes 79 and
    // stays short of the edge, where the cursor would move to the next row.
    if (status.size() > static_cast<std::size_t>(screen_columns) - 2)
        status.resize(static_cast<std::size_t>(screen_columns) - 2);
    return status + '.';
}

}  // namespace harnex
