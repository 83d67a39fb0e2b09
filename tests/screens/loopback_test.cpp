// The loopback plug's page: the plug in the numbers of the connector
// chosen, P, and the keys that leave it.
#include "screens/loopback.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "console/windows.h"
#include "domain/cable_page.h"
#include "domain/loopback_plug.h"
#include "domain/port_fixture.h"
#include "support/stand_in_spooler.h"
#include "support/test_support.h"

namespace harnex {
namespace {

using namespace harnex::testing;

// Ends each list from rows_of; the f1 test looks for it alone to show that the page is back after
// the help.
const std::string closing =
    "Press P to print this plug, L for its connector, or any other key to return.";

// Trailing empty rows are dropped so that the result can equal a list from rows_of. Empty rows
// between filled ones stay, so a page shifted by a row fails the comparison.
std::vector<std::string> screen_lines() {
    std::vector<std::string> lines;
    for (int row = 0; row < 25; ++row) lines.push_back(screen_line(row));
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

// The page's rows as the screen shows them, the print's row and the
// closing line under them.
std::vector<std::string> rows_of(const device_record& record, const end_numbering& end,
                                 const std::string& status = "") {
    const device_pins device = read_device_pins(record);
    std::vector<std::string> rows;
    // Trailing blanks are cut to match the screen rows. For an all-blank line find_last_not_of
    // gives npos, and npos + 1 wraps to 0, which leaves an empty string.
    for (const std::string& line : loopback_page(record, device, make_loopback_plug(device), end))
        rows.push_back(line.substr(0, line.find_last_not_of(' ') + 1));
    // Pushed even when empty: the closing line stands below this row whether or not anything was
    // printed.
    rows.push_back(status);
    rows.push_back(closing);
    return rows;
}

class loopback_screen_test : public console_test {
protected:
    // The screen after the keys; the page waits for more when they end.
    void show(const device_record& record, std::initializer_list<int> keys = {}) {
        win_init();
        console.push_keys(keys);
        // keys_exhausted means the page asked for another key after the last one pushed; a page
        // that ended early would return and fail here.
        EXPECT_THROW(show_loopback_plug(record, main_window), keys_exhausted);
    }
};

TEST_F(loopback_screen_test, l_steps_through_the_connectors_the_record_fits) {
    // A three-wire port with RTS and CTS fits all four.
    const device_record port = port_record(
        "Console", "C06", {{2, "TD", 'F'}, {3, "RD", 'T'}, {4, "RTS", 'F'}, {5, "CTS", 'T'},
                           {7, "SG", 'N'}});
    // The number of keys is the number of steps, in either case of the letter: none leaves the
    // plug in its own numbers, and the fourth L comes round to that state again.
    const struct {
        std::initializer_list<int> keys;
        end_numbering end;
        const char* plug_note;
    } cases[] = {
        {{}, {}, nullptr},
        {{'L'}, {connector::de9}, "Plug: DE-9 (EIA-574)."},
        {{'l', 'L'}, {connector::rj45}, "Plug: RJ45 wired to EIA-561."},
        {{'L', 'L', 'l'}, {connector::rolled}, "Plug: RJ45 in the rolled console scheme."},
        {{'L', 'L', 'L', 'L'}, {}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys.size());
        show(port, c.keys);
        const std::vector<std::string> rows = screen_lines();
        EXPECT_EQ(rows, rows_of(port, c.end));
        // With no note expected the search is for 21 blanks alone, which matches no row because
        // the expected rows are trimmed.
        const bool noted = std::find(rows.begin(), rows.end(),
                                     std::string(21, ' ') + (c.plug_note ? c.plug_note : "")) !=
                           rows.end();
        EXPECT_EQ(noted, c.plug_note != nullptr);
    }
    EXPECT_EQ(console.bells(), 0);

    // Only DB25, or no plug to number: the bell.
    show(synchronous_modem(), {'L'});
    EXPECT_EQ(screen_lines(), rows_of(synchronous_modem(), {}));
    const device_record sender = port_record("Sender", "C06", {{2, "TD", 'F'}, {7, "SG", 'N'}});
    show(sender, {'l'});
    EXPECT_EQ(screen_lines(), rows_of(sender, {}));
    // The count covers the whole test: one bell for each of the two refused keys, after none in
    // the loop.
    EXPECT_EQ(console.bells(), 2);
}

TEST_F(loopback_screen_test, p_prints_the_page_that_the_command_line_prints) {
    const stand_in_spooler spoolers;
    spoolers.install_printer("lp", folder / "printed.txt");
    write_database({pc_9pin()});
    show(pc_9pin(), {'L', 'p'});
    EXPECT_EQ(screen_lines(), rows_of(pc_9pin(), {connector::de9}, "Sent to the printer."));
    std::ostringstream out, err;
    EXPECT_EQ(run_cli({"loopback", "--kind", "de9", "1"}, out, err), 0) << err.str();
    // The L before p chose DE-9, so the printout must equal the output for --kind de9.
    EXPECT_EQ(read_file(folder / "printed.txt"), out.str());

    // The next L clears the print's row.
    show(pc_9pin(), {'P', 'L'});
    EXPECT_EQ(screen_lines(), rows_of(pc_9pin(), {connector::de9}));
}

TEST_F(loopback_screen_test, f1_shows_the_help_and_other_keys_end_the_page) {
    write_file("product.hlp", "display help\r\n");
    for (const int key : {int{'x'}, int{key_enter}, int{key_esc}, int{'9'}, int{'R'}}) {
        SCOPED_TRACE(key);
        win_init();
        // The space only closes the help. If F1 or the space ended the page, that key would be
        // returned and the rest left unread.
        console.push_keys({key_f1, ' ', key});
        EXPECT_EQ(show_loopback_plug(pc_9pin(), main_window), key);
        EXPECT_EQ(console.keys_left(), 0u);
        EXPECT_EQ(screen_lines().back(), closing);
    }
}

}  // namespace
}  // namespace harnex
