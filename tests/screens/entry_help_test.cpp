/*
 * Checks help topic 1, which offers a list of signal abbreviations after its text, and a paper
 * copy of that list. The expected list is kept once, as a single string, and serves both the
 * screen checks and the comparison with the printed text. The fixture queues the answers that lead
 * to the list, and the tests add the keys for its pauses. Where a test wants to see a pause, it
 * lets the keys run out, so the exception leaves the screen as it stood. Printing goes to a
 * program named lp found through PATH, which the tests replace or hide.
 */
#include "screens/entry_help.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "screens/editor.h"
#include "console/windows.h"
#include "text/help.h"
#include "support/test_support.h"

namespace harnex {
namespace {

using testing::read_file;
using testing::screen_line;
using testing::screen_text;
using testing::write_file;

// The list as the help shows and prints it, a pair a line.
const std::string abbreviation_list = R"(
A     Alarm
AB    Auxiliary Busy
B     Busy
BO    Buffer Overrun
CD    Carrier Detect
CG    Chassis Ground
CR    Common Return
CTS   Clear to Send
C     Clock
DCD   Data Carrier Detect
DI    Data In
DO    Data Out
DRS   Data Rate Select
DSR   Data Set Ready
DTR   Data Terminal Ready
EG    Earth Ground
EC    External Clock
EI    EIA In
EO    EIA Out
ETC   External Transmit Clock
ERC   External Receive Clock
F     Fault
FG    Frame Ground
G     Ground
ID    Input Data
LG    Logic Ground
MR    Modem Ready
OD    Output Data
PB    Printer Busy
PG    Protective Ground
RC    Rec. Clk/Reverse Channel
RD    Receive Data
RLSD  Rec.Line Signal Detect
RT    Receive Timing
RTS   Request to Send
RI    Ring Indicator
SCTS  Secondary Cl'r to Send
SDCD  Secondary DCD
SRTS  Secondary Req.to Send
SI    Serial In
SO    Serial Out
S     Shield
SC    Signal Common
SG    Signal Ground
SS    Speed Select
SRD   Supervisory Rec. Data
STD   Supervisory Trans.Data
T     Timing
TC    Transmit Clock
TD    Transmit Data
TST   Transmit Signal Timing
TT    Transmit Timing
)";

// Line n of the list, from 1.
std::string pair_line(int pair) {
    // The string opens with a line break, so position 0 is an empty line and skipping one break
    // leads to pair 1. Valid numbers are 1 to 52.
    std::size_t start = 0;
    for (int n = 0; n < pair; ++n) start = abbreviation_list.find('\n', start) + 1;
    return abbreviation_list.substr(start, abbreviation_list.find('\n', start) - start);
}

// Help topic 1 as the entry form's fields open it, with a different PATH
// for the print spooler.
class entry_help_test : public testing::console_test {
protected:
    void SetUp() override {
        console_test::SetUp();
        help_topic = 1;
        // PATH belongs to the whole process, so it is kept here and put back in TearDown;
        // otherwise tests that run later would search the wrong folders.
        saved_path = getenv("PATH");
    }
    void TearDown() override {
        setenv("PATH", saved_path.c_str(), 1);
        console_test::TearDown();
    }

    // The keys up to the list: past the help text, yes to the list, then the
    // answer about paper.
    void push_to_list(const char* paper) {
        console.push_keys({' '});
        console.push_text("y\r");
        console.push_text(paper);
        console.push_keys({key_enter});
    }

    std::string saved_path;
};

// One key passes the help text and the answer needs Enter; no further key may be asked for. Enter
// alone counts as no, and the screen below must come back.
TEST_F(entry_help_test, answers_other_than_yes_end_the_help_at_once) {
    win_puts(main_window, "form below");
    for (const char* answer : {"n", "N", "no", "", "x", "nope"}) {
        SCOPED_TRACE(answer);
        console.push_keys({' '});
        console.push_text(answer);
        console.push_keys({key_enter});
        show_help(1);
        EXPECT_EQ(console.keys_left(), 0u);
        EXPECT_EQ(screen_line(0), "form below");
    }
}

TEST_F(entry_help_test, list_pauses_before_pairs_24_and_48) {
    for (const char* answer : {"y", "Y", "yes"}) {
        SCOPED_TRACE(answer);
        win_init();
        console.push_keys({' '});
        console.push_text(answer);
        // The first Enter ends the answer about the list, and n with the second declines the paper
        // copy.
        console.push_text("\rn\r");
        // The keys run out at the first pause. The question holds row 0, pairs 1 to 23 fill the
        // rows below it and the pause takes row 24, the last one.
        EXPECT_THROW(show_help(1), keys_exhausted);
        EXPECT_EQ(screen_line(0), "There are 52 abbreviations.  Do you want a paper copy? (y/n) n");
        for (int row = 1; row <= 23; ++row) EXPECT_EQ(screen_line(row), pair_line(row)) << row;
        EXPECT_EQ(screen_line(24), "Press any key for more...");
    }

    win_init();
    push_to_list("n");
    // These pass the pauses before pairs 24 and 48, and the wait at the end throws. The screen has
    // scrolled by then: the second pause is on row 16, pairs 48 to 52 on rows 17 to 21, the note
    // on 22 and 23 and the last prompt on 24.
    console.push_keys({' ', ' '});
    EXPECT_THROW(show_help(1), keys_exhausted);
    EXPECT_EQ(screen_line(16), "Press any key for more...");
    EXPECT_EQ(screen_line(17), pair_line(48));
    EXPECT_EQ(screen_line(21), pair_line(52));
    EXPECT_EQ(screen_line(22), "NOTE:  The abbreviation is usually made up of");
    EXPECT_EQ(screen_line(23), "the first letter(s) of the signal name.");
    EXPECT_EQ(screen_line(24), "Press any key to return to the entry form.");
}

TEST_F(entry_help_test, paper_copy_goes_to_the_spooler) {
    namespace fs = std::filesystem;
    fs::create_directory("bin");
    fs::path printed = folder / "printed.txt";
    fs::path fds = folder / "fds.txt";
    write_file("bin/lp", "#!/bin/sh\ncat > " + printed.string() + "\nls -l /proc/$$/fd | cat > " +
                             fds.string() + "\necho request id is lp-1\necho warning >&2\n");
    fs::permissions("bin/lp", fs::perms::owner_all);
    // The folder goes in front so that this lp is found before a real one, while cat and ls are
    // still found behind it.
    setenv("PATH", ((folder / "bin").string() + ":" + saved_path).c_str(), 1);
    write_file("marker", "an open file of the program");
    // Opened without close-on-exec, so the spooler would inherit it unless the program prevents
    // that.
    int marker = open("marker", O_RDONLY);
    ASSERT_GE(marker, 0);

    push_to_list("Y");
    // Two pauses and the return to the form; printing must not ask for a key of its own.
    console.push_keys({' ', ' ', ' '});
    show_help(1);
    close(marker);
    EXPECT_EQ(console.keys_left(), 0u);

    // substr(1) drops the line break that opens the string. The pauses and prompts must not be on
    // paper.
    EXPECT_EQ(read_file(printed), abbreviation_list.substr(1) +
                                      "NOTE:  The abbreviation is usually made up of\n"
                                      "the first letter(s) of the signal name.\n");

    std::string open_files = read_file(fds);
    // What the spooler says on standard output is dropped, so that it cannot disturb the screen.
    EXPECT_NE(open_files.find(" 1 -> /dev/null"), std::string::npos) << open_files;
    EXPECT_NE(open_files.find(" 2 -> pipe:"), std::string::npos) << open_files;  // its messages
    EXPECT_EQ(open_files.find("marker"), std::string::npos) << open_files;
}

TEST_F(entry_help_test, without_a_spooler_only_the_screen_shows_the_list) {
    std::filesystem::create_directory("empty");
    // PATH is replaced here, not extended, so no lp can be found. The keys are the same as with a
    // spooler, so its absence must not add a prompt or leave a trace on the form.
    setenv("PATH", (folder / "empty").c_str(), 1);
    win_puts(main_window, "form below");
    std::string before = screen_text();
    push_to_list("y");
    console.push_keys({' ', ' ', ' '});
    show_help(1);
    EXPECT_EQ(console.keys_left(), 0u);
    EXPECT_EQ(screen_text(), before);
}

}  // namespace
}  // namespace harnex
