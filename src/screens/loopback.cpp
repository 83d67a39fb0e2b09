// The loopback plug's page: the plug for the device, in the numbers of the
// connector chosen, printed on request.
#include "screens/loopback.h"

#include <string>
#include <vector>

#include "console/console.h"
#include "console/windows.h"
#include "domain/cable_page.h"
#include "domain/device_pins.h"
#include "domain/hookup_drawing.h"
#include "domain/loopback_plug.h"
#include "domain/pin_numbering.h"
#include "screens/display.h"
#include "screens/shown_page.h"
#include "text/help.h"

namespace harnex {
namespace {

// The rows the page may take: the print's row and the closing line take
// the last two.
constexpr std::size_t page_room = static_cast<std::size_t>(screen_rows) - 2;

struct plug_screen {
    const device_record& record;
    device_pins device;
    loopback_plug plug;
    connector kind = connector::db25;
    std::string status;  // what the last print did

    std::vector<std::string> page() const {
        return loopback_page(record, device, plug, end_for(kind, device));
    }

    // The page cut to the screen, with a line that counts what is left out.
    std::vector<std::string> shown_lines() const {
        std::vector<std::string> lines = page();
        if (lines.size() <= page_room) return lines;
        const std::size_t left_out = lines.size() - (page_room - 1);
        lines.resize(page_room - 1);
        lines.push_back(std::string(drawing_indent, ' ') + "... and " + std::to_string(left_out) +
                        " more lines: press P for the page.");
        return lines;
    }

    void draw(int window) const {
        win_putc(window, 12);
        for (const std::string& line : shown_lines()) write_page_line(window, line);
        write_page_line(window, status);
        win_puts(window, "Press P to print this plug, L for its connector, or any other key to return.");
    }

    // The next connector the record fits; false when there is none to step to.
    bool step() {
        if (!plug.reasons.empty() || fitting_connectors(device).size() == 1) return false;
        kind = next_fitting(device, kind);
        return true;
    }
};

}  // namespace

int show_loopback_plug(const device_record& record, int window) {
    const device_pins device = read_device_pins(record);
    plug_screen screen{record, device, make_loopback_plug(device), connector::db25, ""};
    screen.draw(window);
    for (;;) {
        const int key = con_read_key();
        if (key == key_f1) {
            show_help(product_help.number);
        } else if (key == 'L' || key == 'l') {
            if (!screen.step()) {
                con_bell();
                continue;
            }
            screen.status.clear();
            screen.draw(window);
        } else if (key == 'P' || key == 'p') {
            screen.status = print_page(screen.page());
            screen.draw(window);
        } else {
            return key;
        }
    }
}

}  // namespace harnex
