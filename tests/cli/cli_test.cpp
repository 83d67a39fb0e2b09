/*
 * Runs harnex-cli on small databases and compares its status, standard output and standard error
 * with what the list and cable commands should give. The fixture writes nine bench devices before
 * each test, and tests that need other records write their own database over them, so record
 * numbers in the arguments depend on the order of the last database written. Most tests quote the
 * expected text in full; those for DE-9 sides take the DB25 output of the same pair and translate
 * its pin numbers. Small readers near the middle take the printed page and the harness apart for
 * that. The last test goes through wrong arguments, unreadable databases and texts that match no
 * device or several.
 */
#include "cli/cli.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "domain/cable_plan.h"
#include "domain/port_fixture.h"
#include "support/cli_run.h"
#include "support/test_support.h"

namespace harnex {
namespace {

using namespace harnex::testing;

// Takes the record by value and hands back the changed copy, so that calls can be nested inside a
// list of devices.
device_record with_company(device_record record, std::string_view company) {
    set_field(record.company, company);
    return record;
}

// Changes the code alone; the pins stay as they are, which gives devices that work like a PC but
// are classed differently.
device_record with_code(device_record record, std::string_view code) {
    set_field(record.pin_config, code);
    return record;
}

// Records 1 to 9 of the test's database, in file order.
std::vector<device_record> bench_devices() {
    // The order and the words matter to many tests. They name devices by position (5 and 6 are
    // Delta and Echo), by a text that must fit just one device ("odd", "alpha", "waits"), or by
    // one that must fit several: "pc db25" fits records 1, 5 and 6, and "Gamma" fits 3 and 4.
    // Another device here also changes the count of 9 in the error messages.
    return {
        with_company(pc_db25(), "Alpha Computers"),
        with_company(external_modem(), "Beta Modems"),
        with_company(printer_busy_on_4(), "Gamma Printers"),
        with_company(xon_printer(), "Gamma Printers"),
        // Two PCs whose codes the computer table gives 0.
        with_code(with_company(pc_db25(), "Delta"), "C13"),
        with_code(with_company(pc_db25(), "Echo"), "C13"),
        // A coupler that reads DTR and a port that waits for CTS: nothing
        // can drive either.
        with_company(port_record("Coupler", "C12",
                                 {{2, "TD", 'T'}, {3, "RD", 'F'}, {7, "SG", 'N'},
                                  {20, "DTR", 'T'}}),
                     "Foxtrot"),
        with_company(port_record("Waits for CTS", "C13",
                                 {{2, "TD", 'F'}, {3, "RD", 'T'}, {5, "CTS", 'T'}, {7, "SG", 'N'}}),
                     "Golf"),
        // Coded as a PC, but its ground is on pin 5 and pin 7 is an output.
        with_company(port_record("Odd ground", "C01",
                                 {{2, "TD", 'F'}, {3, "RD", 'T'}, {5, "SG", 'N'}, {7, "DTR", 'F'}}),
                     "Hotel"),
    };
}

// The box-drawing glyphs of the drawings, code page 437 to UTF-8.
std::string utf8_drawing(const std::string& line) {
    std::string out;
    for (const char c : line) {
        // Where char is signed, 0xC4 would arrive as a negative number and match none of the
        // cases, so the byte is made unsigned first.
        switch (static_cast<unsigned char>(c)) {
            case 0xC4: out += "\u2500"; break;
            case 0xDA: out += "\u250C"; break;
            case 0xBF: out += "\u2510"; break;
            case 0xC0: out += "\u2514"; break;
            case 0xD9: out += "\u2518"; break;
            case 0xC2: out += "\u252C"; break;
            case 0xB4: out += "\u2524"; break;
            case 0xC3: out += "\u251C"; break;
            default:
                if (static_cast<unsigned char>(c) >= 0x80) ADD_FAILURE() << "unexpected glyph";
                out += c;
        }
    }
    return out;
}

using result = testing::cli_result;

class cli_test : public console_test {
protected:
    // The base class prepares its surroundings before the database is written; a test that writes
    // its own later simply replaces these nine records.
    void SetUp() override {
        console_test::SetUp();
        write_database(bench_devices());
    }

    static result run(const std::vector<std::string>& arguments) {
        return testing::run_harnex_cli(arguments);
    }
};

TEST_F(cli_test, list_prints_one_line_per_record_in_file_order) {
    const std::string expected =
        "1\tAlpha Computers\tPC DB25\tPort\tC01\n"
        "2\tBeta Modems\tExternal modem\tPort\tC14\n"
        "3\tGamma Printers\tPrinter busy on 4\tPort\tP12\n"
        "4\tGamma Printers\tXON/XOFF printer\tPort\tP06\n"
        "5\tDelta\tPC DB25\tPort\tC13\n"
        "6\tEcho\tPC DB25\tPort\tC13\n"
        "7\tFoxtrot\tCoupler\tPort\tC12\n"
        "8\tGolf\tWaits for CTS\tPort\tC13\n"
        "9\tHotel\tOdd ground\tPort\tC01\n";
    const result listed = run({"list"});
    EXPECT_EQ(listed.status, 0);
    EXPECT_EQ(listed.out, expected);
    EXPECT_EQ(listed.err, "");

    // Elsewhere, named by --database or found in the --home folder.
    std::filesystem::create_directory("home");
    // The file is moved and not copied, so the two runs below can find the records only by
    // following their option.
    std::filesystem::rename("database.dat", "home/database.dat");
    EXPECT_EQ(run({"list", "--database", "home/database.dat"}).out, expected);
    EXPECT_EQ(run({"--home", "home", "list"}).out, expected);

    // A field ends at a NUL, as the device display shows it; other control
    // bytes come out as their glyphs, so that a line stays one line.
    std::vector<device_record> odd = {pc_db25()};
    // Copies 7 bytes, "Cut", the NUL and "off", because the bytes after the NUL are the point: the
    // list must stop at "Cut" although more text follows.
    std::memcpy(odd[0].product, "Cut\0off", 7);
    // The newline and the byte 0xB3 replace the first two letters of "Port", which is why the
    // expected port ends in "rt". A raw newline here would split the record over two lines.
    odd[0].port[0] = '\n';
    odd[0].port[1] = '\xB3';
    write_database(odd);
    EXPECT_EQ(run({"list"}).out, "1\tBench\tCut\t\u25D9\u2502rt\tC01\n");

    std::filesystem::remove("home/database.dat");
    // A database of no records is a valid one: list succeeds and prints nothing.
    write_database({});
    EXPECT_EQ(run({"list"}).status, 0);
    EXPECT_EQ(run({"list"}).out, "");
}

// The page the design screen prints: both devices, then the screen's lines
// from the header down, in UTF-8.
TEST_F(cli_test, cable_prints_the_page_of_the_design_screen) {
    const std::string devices =
        "Left:  Delta\n       PC DB25\n       Port: Port   Code: C13\n"
        "Right: Echo\n       PC DB25\n       Port: Port   Code: C13\n\n";
    // The left name starts in column 14 and the right one in column 14 + 7 + 28 = 49; "pins"
    // stands beneath them in columns 15 and 50.
    const std::string header = std::string(14, ' ') + "PC DB25" + std::string(14 + 14, ' ') +
                               "PC DB25\n" + std::string(15, ' ') + "pins" +
                               std::string(31, ' ') + "pins\n\n";
    // The made cable L2-R3 L3-R2 L7-R7 L4-R5 L5-R4 L6-L8-R20 L20-R6-R8.
    const std::string indent(21, ' ');
    // Repeats the glyph by appending, since the string constructor that repeats one char cannot
    // repeat a glyph of three bytes. The length therefore counts columns and not bytes.
    auto wire = [](int length) {
        std::string line;
        for (int i = 0; i < length; ++i) line += "\u2500";
        return line;
    };
    // Each full wire is 25 columns wide between the pin numbers. A branch keeps that width: one
    // dash, the joint and 23 dashes for pins 6 and 8, and the mirror image for 20. The 26 spaces
    // on the last line are the 3 of "20 " plus 23 dashes, which puts the corner right under its
    // joint.
    std::string drawing = indent + " 2 " + wire(25) + " 3\n" + indent + " 3 " + wire(25) +
                          " 2\n" + indent + " 7 " + wire(25) + " 7\n" + indent + " 4 " +
                          wire(25) + " 5\n" + indent + " 5 " + wire(25) + " 4\n" + indent +
                          " 6 \u2500\u252C" + wire(23) + " 20\n" + indent + " 8 \u2500\u2518\n" +
                          indent + "20 " + wire(23) + "\u252C\u2500 6\n" + indent +
                          std::string(26, ' ') + "\u2514\u2500 8\n\n";
    const std::vector<device_record> bench = bench_devices();
    // The expected notes come from the same planning functions as the program's, so this part
    // checks where the notes stand and how their glyphs are converted. Their wording is compared
    // in the tests further down. Indexes 4 and 5 are records 5 and 6.
    for (const std::string& note : cable_note_lines(plan_cable(bench[4], bench[5]), {}))
        drawing += indent + utf8_drawing(note) + "\n";
    const result cabled = run({"cable", "5", "6"});
    EXPECT_EQ(cabled.status, 0);
    EXPECT_EQ(cabled.out, devices + header + drawing);
    EXPECT_EQ(cabled.err, "");

    // The names match whatever their case. A pair that cannot be cabled gives status 1, and its
    // reasons go to standard output in place of the drawing, after the usual device lines.
    const result refused = run({"cable", "coupler", "waits"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out,
              "Left:  Foxtrot\n       Coupler\n       Port: Port   Code: C12\n"
              "Right: Golf\n       Waits for CTS\n       Port: Port   Code: C13\n\n"
              "There are not enough control signals present to allow the\n"
              "interface to function properly.  Please consult your vendor\n"
              "for advice.\n"
              "Nothing in either device can drive pin 20 (DTR) of the left device.\n"
              "Nothing in either device can drive pin 5 (CTS) of the right device.\n");
}

// Under the marker of a made cable, each fault of the standard diagram
// that --nets gives, in full, then the other notes.
TEST_F(cli_test, a_made_cable_says_on_the_page_why_the_standard_diagram_does_not_suit) {
    const result made = run({"cable", "odd", "3"});
    EXPECT_EQ(made.status, 0);
    const std::string indent(21, ' ');
    std::string notes;
    for (const char* line : {
             "Made for these two devices: diagram G07 does not suit them.",
             "The signal grounds, pin 5 (SG) of the left device and pin 7",
             "(SG) of the right device, are not joined.",
             "Ground pin 7 (SG) of the right device is joined to pin 7",
             "(DTR) of the left device.",
             "Ground pin 5 (SG) of the left device is joined to pin 4",
             "(RTS) of the right device.",
             "Nothing drives pin 5 (CTS) of the right device.",
             "No input of the left device can take the busy line 4 (RTS),",
             "and the right device does not send XON/XOFF: it cannot be",
             "paced.",
             "The signal ground of the left device is pin 5.",
         })
        notes += indent + line + "\n";
    // Stops the test when the page is shorter than the notes; the subtraction below would
    // otherwise wrap round to a huge offset and substr would throw.
    ASSERT_GE(made.out.size(), notes.size());
    EXPECT_EQ(made.out.substr(made.out.size() - notes.size()), notes);
    // The blank line right before the notes proves that the block begins here and that no other
    // note comes ahead of these.
    EXPECT_EQ(made.out.substr(made.out.size() - notes.size() - 2, 2), "\n\n");
    // The same faults, one to a line, in --nets.
    const std::string nets = run({"cable", "--nets", "odd", "3"}).out;
    // When there is no fault line, find gives npos and adding 1 wraps to 0, so the whole output is
    // compared and shown in the failure instead of an exception.
    EXPECT_EQ(nets.substr(nets.find("\nfault ") + 1),
              "fault The signal grounds, pin 5 (SG) of the left device and pin 7 (SG) of the "
              "right device, are not joined.\n"
              "fault Ground pin 7 (SG) of the right device is joined to pin 7 (DTR) of the left "
              "device.\n"
              "fault Ground pin 5 (SG) of the left device is joined to pin 4 (RTS) of the right "
              "device.\n"
              "fault Nothing drives pin 5 (CTS) of the right device.\n");
}

// The page carries what each device's record says, under its port line.
TEST_F(cli_test, the_page_gives_each_devices_notes) {
    device_record pc = with_company(pc_db25(), "Alpha Computers");
    // The PC has a second note and no first one: the expected page shows the note directly under
    // the port line, with no empty line for the first.
    set_field(pc.note2, "COM2 on the back panel.");
    device_record modem = with_company(external_modem(), "Beta Modems");
    set_field(modem.note1, "Hangs up when DTR (pin 20) goes off.");
    set_field(modem.note2, "DCD (pin 8) can be set to stay on.");
    write_database({pc, modem});
    // The device chosen first, record 2, is on the left here, and its notes go with it.
    const result page = run({"cable", "2", "1"});
    EXPECT_EQ(page.status, 0);
    // Compares the device part up to and including the blank line that ends it; the drawing is
    // left to other tests.
    EXPECT_EQ(page.out.substr(0, page.out.find("\n\n") + 2),
              "Left:  Beta Modems\n"
              "       External modem\n"
              "       Port: Port   Code: C14\n"
              "       Hangs up when DTR (pin 20) goes off.\n"
              "       DCD (pin 8) can be set to stay on.\n"
              "Right: Alpha Computers\n"
              "       PC DB25\n"
              "       Port: Port   Code: C01\n"
              "       COM2 on the back panel.\n\n");
}

// A PC's 9-pin port, a modem whose frame ground on pin 1 a DE-9 carries on
// its shell, and two devices that use pins no DE-9 connector has: a printer
// busy on pin 11 and a synchronous modem with its clocks on 15, 17 and 24.
void write_de9_database() {
    // The tests use these as devices 1 to 4 in this order.
    write_database({pc_9pin(), external_modem(), printer_busy_on_11(), synchronous_modem()});
}

// The lines of a page, and the drawing's lines among them: from the line
// after the pins line's blank to the next blank line.
std::vector<std::string> lines_of(const std::string& page) {
    std::vector<std::string> lines;
    std::istringstream in(page);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The drawing starts at index 10: six device lines (0 to 5), a blank, the names, the pins heading
// and a second blank. That holds only for devices without notes, as each note adds a line to the
// top part.
std::vector<std::string> drawing_of(const std::vector<std::string>& page) {
    std::vector<std::string> drawing;
    for (std::size_t i = 10; i < page.size() && !page[i].empty(); ++i) drawing.push_back(page[i]);
    return drawing;
}

// A drawing line in DB25 numbers with the numbers of a side renumbered as
// the 9-to-25 adapter wires it.
std::string renumbered(std::string line, bool left, bool right) {
    static const std::map<int, int> adapter = {{8, 1}, {3, 2}, {2, 3},  {20, 4}, {7, 5},
                                               {6, 6}, {4, 7}, {5, 8}, {22, 9}};
    // The right number is whatever follows the last space. On a line that ends in a corner, such
    // as the one for a second left pin, that piece is made of glyphs and not digits, and the test
    // below leaves it alone.
    const std::size_t last = line.rfind(' ') + 1;
    if (right && line.find_first_not_of("0123456789", last) == std::string::npos)
        line.replace(last, std::string::npos,
                     std::to_string(adapter.at(std::stoi(line.substr(last)))));
    // The left number fills columns 21 and 22, aligned right, so a blank in column 22 means that
    // the line has none. No glyph comes before these columns, so byte positions and columns agree
    // here.
    if (left && line[22] != ' ') {
        char number[4];
        // Padded to two columns to keep the wires in place: "20" becomes " 4".
        std::snprintf(number, sizeof number, "%2d", adapter.at(std::stoi(line.substr(21, 2))));
        line.replace(21, 2, number);
    }
    return line;
}

TEST_F(cli_test, de9_numbers_the_sides_named) {
    write_de9_database();
    const struct {
        const char* sides;
        // The longer heading ends where the plain one does: "pins" takes columns 15 to 18, and
        // "DE-9 pins", five characters longer, starts in column 10. The same holds on the right,
        // with 50 and 45.
        std::string pins;
        bool left, right;
    } cases[] = {
        {"left", std::string(10, ' ') + "DE-9 pins" + std::string(31, ' ') + "pins", true, false},
        {"right", std::string(15, ' ') + "pins" + std::string(26, ' ') + "DE-9 pins", false, true},
        {"both", std::string(10, ' ') + "DE-9 pins" + std::string(26, ' ') + "DE-9 pins", true,
         true},
    };
    const result db25 = run({"cable", "1", "2"});
    ASSERT_EQ(db25.status, 0);
    const std::vector<std::string> db25_page = lines_of(db25.out);
    // Ten lines of heading and at least one of drawing; with fewer, the ranges taken below would
    // run past the end.
    ASSERT_GE(db25_page.size(), 11u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sides);
        const result shown = run({"cable", "--de9", c.sides, "1", "2"});
        EXPECT_EQ(shown.status, 0);
        EXPECT_EQ(shown.err, "");
        const std::vector<std::string> page = lines_of(shown.out);
        ASSERT_GE(page.size(), 11u);
        // The first eight lines, down to the devices' names, must not depend on the connector. The
        // ninth is the pins heading, which does.
        EXPECT_EQ(std::vector<std::string>(page.begin(), page.begin() + 8),
                  std::vector<std::string>(db25_page.begin(), db25_page.begin() + 8));
        EXPECT_EQ(page[8], c.pins);
        std::vector<std::string> expected;
        // The expected drawing is the DB25 page with its numbers changed, so the test also shows
        // that the option leaves the wires and their order alone.
        for (const std::string& line : drawing_of(db25_page))
            expected.push_back(renumbered(line, c.left, c.right));
        EXPECT_EQ(drawing_of(page), expected);
    }

    // A side whose device uses a pin a DE-9 lacks is refused in one line,
    // whether or not the cable wires that pin; the other side may be DE-9.
    const struct {
        std::vector<std::string> arguments;
        std::string error;
        bool alone;  // the line without the usage line
    } refused[] = {
        {{"cable", "--de9", "right", "1", "3"},
         "harnex-cli: device 3 uses pin 11, which a DE-9 lacks", true},
        // The printer chosen first is the right device.
        {{"cable", "--de9", "both", "3", "1"},
         "harnex-cli: device 3 uses pin 11, which a DE-9 lacks", true},
        {{"cable", "--de9", "right", "1", "4"},
         "harnex-cli: device 4 uses pin 15, which a DE-9 lacks", true},
        {{"cable", "--de9", "left", "4", "1"},
         "harnex-cli: device 4 uses pin 15, which a DE-9 lacks", true},
        {{"cable", "--de9", "up", "1", "2"},
         "harnex-cli: --de9 takes left, right or both, not \"up\"", false},
        {{"cable", "1", "2", "--de9"}, "harnex-cli: --de9 needs left, right or both", false},
        {{"cable", "--nets", "--de9", "left", "1", "2"},
         "harnex-cli: --de9 and --nets exclude each other (--nets gives DB25 pins)", false},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.error);
        testing::expect_bad_arguments(run(c.arguments), c.error, c.alone);
    }
    // The same two devices are accepted when the DE-9 is on the PC's side, so it is the side and
    // not the pair that was refused.
    EXPECT_EQ(run({"cable", "--de9", "left", "1", "3"}).status, 0);
    EXPECT_EQ(run({"cable", "--de9", "left", "1", "4"}).status, 0);
}

// The list of pins that a connections line of a harness gives a device.
std::vector<int> connection_pins(const std::string& harness, const std::string& device) {
    // The dash, the colon and the bracket keep this from matching the device's entry under
    // connectors, which has its name and a colon alone. A device that is not found gives an empty
    // list, so a caller that compares two results has to make sure that they are not both empty.
    const std::string start = "    - \"" + device + "\": [";
    const std::size_t at = harness.find(start);
    if (at == std::string::npos) return {};
    const std::size_t from = at + start.size();
    std::istringstream list(harness.substr(from, harness.find(']', from) - from));
    std::vector<int> pins;
    // For "2, 3, 7" the pieces are "2", " 3" and " 7"; stoi skips the leading space, and the
    // result is 2, 3, 7.
    for (std::string pin; std::getline(list, pin, ',');) pins.push_back(std::stoi(pin));
    return pins;
}

// A PC without RI, which EIA-561 can carry, and a modem without DCD and RI,
// which the rolled scheme can, its mirrored side.
void write_rj45_database() {
    // Clearing a pin here is what lets the first two devices take their connectors: pin 22 on the
    // PC, pins 8 and 22 on the modem. The third and fourth keep a pin that the RJ45 schemes lack,
    // 22 and 11, and serve for the refusals.
    device_record pc = pc_db25(), modem = external_modem();
    set_pin(pc, 22, "", ' ');
    set_pin(modem, 8, "", ' ');
    set_pin(modem, 22, "", ' ');
    write_database({pc, modem, pc_9pin(), printer_busy_on_11()});
}

// Gives each end a different RJ45 scheme and follows the same cable through the page and the
// harness, so the pin numbers in both must agree.
TEST_F(cli_test, left_and_right_give_each_end_its_connector) {
    write_rj45_database();
    const result shown = run({"cable", "--left", "rj45", "--right", "roll", "1", "2"});
    EXPECT_EQ(shown.status, 0);
    EXPECT_EQ(shown.err, "");
    // The ten lines above the drawing. Both pin headings are nine characters long and start five
    // columns before the place of a plain "pins".
    std::vector<std::string> expected = {
        "Left:  Bench", "       PC DB25", "       Port: Port   Code: C01", "Right: Bench",
        "       External modem", "       Port: Port   Code: C14", "",
        std::string(14, ' ') + "PC DB25" + std::string(24, ' ') + "External modem",
        std::string(10, ' ') + "RJ45 pins" + std::string(26, ' ') + "Roll pins", ""};
    // TD, RD, the ground on rolled 4, RTS, CTS with the PC's DCD, DSR, DTR.
    for (const char* line : {" 6 ~~~~~~~~~~~~~~~~~~~~~~~~~ 6", " 5 ~~~~~~~~~~~~~~~~~~~~~~~~~ 3",
                             " 4 ~~~~~~~~~~~~~~~~~~~~~~~~~ 4", " 8 ~~~~~~~~~~~~~~~~~~~~~~~~~ 8",
                             " 7 ~T~~~~~~~~~~~~~~~~~~~~~~~ 1", " 2 ~'",
                             " 1 ~~~~~~~~~~~~~~~~~~~~~~~~~ 2", " 3 ~~~~~~~~~~~~~~~~~~~~~~~~~ 7"})
        expected.push_back(std::string(21, ' ') + line);
    expected.emplace_back();
    // The notes use the connector's own numbers: DCD is pin 2 here, although it is pin 8 on the
    // DB25.
    for (const char* note : {"Made for these two devices: diagram G12 does not suit them.",
                             "Nothing drives pin 2 (DCD) of the left device.",
                             "Left end: RJ45 wired to EIA-561.",
                             "Right end: RJ45 in the rolled console scheme; its pins 4",
                             "and 5 are both signal ground."})
        expected.push_back(std::string(21, ' ') + note);
    std::vector<std::string> page;
    for (const std::string& line : lines_of(shown.out)) {
        // Brings the program's glyphs down to the same three ASCII characters. Each three-byte
        // glyph becomes one byte that no longer matches, so the inner loop comes to an end.
        std::string plain = line;
        for (const auto& [glyph, ascii] : {std::pair{"─", "~"}, std::pair{"┬", "T"},
                                           std::pair{"┘", "'"}})
            for (std::size_t at; (at = plain.find(glyph)) != std::string::npos;)
                plain.replace(at, std::string_view(glyph).size(), ascii);
        page.push_back(plain);
    }
    EXPECT_EQ(page, expected);

    // The harness: an RJ45 each, in its own numbers and labels; a wire to
    // each of the rolled ground's pins 4 and 5.
    const result harness = run({"cable", "--wireviz", "--left", "rj45", "--right", "roll", "1", "2"});
    EXPECT_EQ(harness.status, 0);
    // The loop [7, 2] is the T of the page: CTS and DCD are joined inside the left connector, and
    // only pin 7 has a wire.
    EXPECT_NE(harness.out.find("  \"PC DB25\":\n    type: RJ45\n    subtype: \"Port\"\n"
                               "    pins: [1, 2, 3, 4, 5, 6, 7, 8]\n"
                               "    pinlabels: [\"DSR\", \"DCD\", \"DTR\", \"SG\", \"RD\", "
                               "\"TD\", \"CTS\", \"RTS\"]\n"
                               "    loops:\n      - [7, 2]\n"),
              std::string::npos)
        << harness.out;
    EXPECT_NE(harness.out.find("  \"External modem\":\n    type: RJ45\n    subtype: \"Port\"\n"
                               "    pins: [1, 2, 3, 4, 5, 6, 7, 8]\n"
                               "    pinlabels: [\"CTS\", \"DSR\", \"RD\", \"SG\", \"SG\", "
                               "\"TD\", \"DTR\", \"RTS\"]\n"),
              std::string::npos)
        << harness.out;
    // The two lists are read in step, one wire to a position: 6 to 6, 5 to 3, 4 to 4, 4 to 5 and
    // so on. The left ground, pin 4, appears twice because it feeds both ground pins of the rolled
    // end, which makes eight wires.
    EXPECT_EQ(connection_pins(harness.out, "PC DB25"), (std::vector<int>{6, 5, 4, 4, 8, 7, 1, 3}));
    EXPECT_EQ(connection_pins(harness.out, "External modem"),
              (std::vector<int>{6, 3, 4, 5, 8, 1, 2, 7}));
    EXPECT_NE(harness.out.find("Left end: RJ45 wired to EIA-561."), std::string::npos);

    // A kind an end's device cannot have is refused, naming the pin; the
    // options take no --de9 or --nets beside them.
    const struct {
        std::vector<std::string> arguments;
        std::string error;
        bool alone;  // the line without the usage line
    } refused[] = {
        {{"cable", "--left", "roll", "1", "2"},
         "harnex-cli: device 1 uses pin 8, which an RJ45 in the rolled console scheme lacks",
         true},
        {{"cable", "--right", "rj45", "1", "3"},
         "harnex-cli: device 3 uses pin 22, which an RJ45 wired to EIA-561 lacks", true},
        {{"cable", "--left", "de9", "--right", "rj45", "3", "4"},
         "harnex-cli: device 4 uses pin 11, which an RJ45 wired to EIA-561 lacks", true},
        {{"cable", "--right", "rj45", "3", "4"},
         "harnex-cli: device 4 uses pin 11, which an RJ45 wired to EIA-561 lacks", true},
        {{"cable", "--left", "rolled", "1", "2"},
         "harnex-cli: --left takes db25, de9, rj45 or roll, not \"rolled\"", false},
        {{"cable", "1", "2", "--right"}, "harnex-cli: --right needs db25, de9, rj45 or roll",
         false},
        {{"cable", "--de9", "left", "--right", "rj45", "1", "2"},
         "harnex-cli: --de9 and --right exclude each other", false},
        {{"cable", "--nets", "--left", "db25", "1", "2"},
         "harnex-cli: --left and --nets exclude each other (--nets gives DB25 pins)", false},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.error);
        testing::expect_bad_arguments(run(c.arguments), c.error, c.alone);
    }
}

// The output meant for scripts: the devices with the left one first, the table and whether its
// diagram suits, then the cable and its faults or the reasons why there is none.
TEST_F(cli_test, nets_prints_the_plan_for_scripts) {
    struct case_t {
        std::vector<std::string> arguments;
        int status;
        // Only the beginning of the output is compared, so a case may stop before lines that it
        // does not care about, as the second one does before its cable line.
        std::string out;
    } cases[] = {
        {{"cable", "--nets", "5", "6"},
         0,
         "devices 5 6\ntable none\nstandard none\n"
         "cable L2-R3 L3-R2 L7-R7 L4-R5 L5-R4 L6-L8-R20 L20-R6-R8\n"},
        // The printer chosen first: the computer is still the left device.
        {{"cable", "--nets", "xon/xoff", "alpha"},
         0,
         "devices 1 4\ntable G05\nstandard wrong\n"},
        {{"cable", "7", "8", "--nets"},
         1,
         "devices 7 8\ntable none\nstandard none\ncable none\n"
         "reason Nothing in either device can drive pin 20 (DTR) of the left device.\n"
         "reason Nothing in either device can drive pin 5 (CTS) of the right device.\n"},
        {{"cable", "--nets", "3", "4"},
         1,
         "devices 3 4\ntable none\nstandard none\ncable none\n"
         "reason We are sorry but that configuration cannot be cabled together.\n"},
    };
    for (const case_t& c : cases) {
        // Every case has exactly four words, which makes index 3 valid; a shorter case would need
        // another trace text.
        SCOPED_TRACE(c.arguments[2] + " " + c.arguments[3]);
        const result planned = run(c.arguments);
        EXPECT_EQ(planned.status, c.status);
        EXPECT_EQ(planned.out.substr(0, c.out.size()), c.out);
        EXPECT_EQ(planned.err, "");
    }

    // A printer the standard diagram suits: its nets without the wires to
    // the printer's unused pins (its 6, 8 and 20), no reasons.
    EXPECT_EQ(run({"cable", "--nets", "1", "3"}).out,
              "devices 1 3\ntable G07\nstandard right\ncable L2-R3 L3-R2 L7-R7 L4-R5 L5-L6-L8-R4\n");

    // A standard diagram wrong for the records: the made cable, then each
    // fault of the diagram, the grounds first, and no reasons.
    const result wrong = run({"cable", "--nets", "odd", "3"});
    EXPECT_EQ(wrong.status, 0);
    // Cuts after the newline before the cable line, leaving just the three lines of the plan's
    // head.
    EXPECT_EQ(wrong.out.substr(0, wrong.out.find("\ncable ") + 1),
              "devices 9 3\ntable G07\nstandard wrong\n");
    // Ground goes to ground, 5 on the left to 7 on the right, and the left output on 7 drives the
    // printer's CTS on 5. A diagram that joined 7 to 7 would tie that output to the ground.
    const std::string made_line = "cable L2-R3 L3-R2 L5-R7 L7-R5\n";
    // Both searches must stop at the same place, so this is the first cable line and there is no
    // other before it. If neither found anything they would also agree; the next check rules that
    // out.
    EXPECT_EQ(wrong.out.find("\n" + made_line), wrong.out.find("\ncable "));
    EXPECT_NE(wrong.out.find(made_line + "fault The signal grounds, pin 5 (SG) of the left device "
                                         "and pin 7 (SG) of the right device, are not joined.\n"),
              std::string::npos);
    // Everything after the cable line must be a fault, so a reason line or a second cable would
    // show up here.
    std::istringstream lines(wrong.out.substr(wrong.out.find(made_line) + made_line.size()));
    for (std::string line; std::getline(lines, line);)
        EXPECT_TRUE(line.starts_with("fault ")) << line;
}

TEST_F(cli_test, wireviz_prints_a_harness_with_loops_for_jumpers) {
    // The printer wants three wires and the PC has inputs that nothing at the far end drives, so
    // those are fed by loops inside the PC's connector. The net of pins 6, 8 and 20 is written as
    // two pairs, [6, 8] and [6, 20].
    const result harness = run({"cable", "--wireviz", "alpha", "xon/xoff"});
    EXPECT_EQ(harness.status, 0);
    EXPECT_EQ(harness.err, "");
    EXPECT_EQ(harness.out,
              "connectors:\n"
              "  \"PC DB25\":\n"
              "    type: DB25\n"
              "    subtype: \"Port\"\n"
              "    pins: [2, 3, 4, 5, 6, 7, 8, 20]\n"
              "    pinlabels: [\"TD\", \"RD\", \"RTS\", \"CTS\", \"DSR\", \"SG\", \"DCD\", "
              "\"DTR\"]\n"
              "    loops:\n"
              "      - [4, 5]\n"
              "      - [6, 8]\n"
              "      - [6, 20]\n"
              "  \"XON/XOFF printer\":\n"
              "    type: DB25\n"
              "    subtype: \"Port\"\n"
              "    pins: [2, 3, 7]\n"
              "    pinlabels: [\"TD\", \"RD\", \"SG\"]\n"
              "cables:\n"
              "  W1:\n"
              "    wirecount: 3\n"
              "    type: RS-232 cable\n"
              "    notes: \"Made for these two devices: diagram G05 does not suit them. "
              "Nothing drives pin 5 (CTS) of the left device. Nothing drives pin 6 (DSR) of "
              "the left device. Nothing drives pin 8 (DCD) of the left device. "
              "Left-side loop: 4 (RTS) turns on 5 (CTS). Left-side loop: 20 (DTR) turns on 6 "
              "(DSR) and 8 (DCD). The right device has no busy line: pace it by XON/XOFF.\"\n"
              "connections:\n"
              "  -\n"
              "    - \"PC DB25\": [2, 3, 7]\n"
              "    - W1: [1, 2, 3]\n"
              "    - \"XON/XOFF printer\": [3, 2, 7]\n");

    // Two devices of one name are told apart; a net to two pins of the far
    // side is one wire and a loop there.
    const result twins = run({"cable", "--wireviz", "5", "6"});
    EXPECT_EQ(twins.status, 0);
    EXPECT_NE(twins.out.find("  \"PC DB25 (left)\":\n"), std::string::npos) << twins.out;
    EXPECT_NE(twins.out.find("  \"PC DB25 (right)\":\n"), std::string::npos);
    EXPECT_NE(twins.out.find("    loops:\n      - [6, 8]\n"), std::string::npos);
    EXPECT_NE(twins.out.find("    - \"PC DB25 (left)\": [2, 3, 7, 4, 5, 6, 20]\n"
                             "    - W1: [1, 2, 3, 4, 5, 6, 7]\n"
                             "    - \"PC DB25 (right)\": [3, 2, 7, 5, 4, 20, 6]\n"),
              std::string::npos);

    // Unlike the page, a refused harness leaves standard output empty and gives its reasons on
    // standard error, so a file made from the output holds no half harness.
    const result refused = run({"cable", "--wireviz", "7", "8"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out, "");
    EXPECT_NE(refused.err.find("drive pin 20 (DTR) of the left device."), std::string::npos);
}

// Uses the harness without the option as the measure: the wires must come in the same order, with
// the left numbers translated and the right ones untouched.
TEST_F(cli_test, wireviz_with_de9_gives_that_side_a_de9_connector) {
    write_de9_database();
    const result harness = run({"cable", "--wireviz", "--de9", "left", "1", "2"});
    EXPECT_EQ(harness.status, 0);
    EXPECT_EQ(harness.err, "");
    EXPECT_NE(harness.out.find("  \"PC 9-pin\":\n"
                               "    type: DE9\n"
                               "    subtype: \"Port\"\n"
                               "    pins: [1, 2, 3, 4, 5, 6, 7, 8, 9]\n"
                               "    pinlabels: [\"DCD\", \"RD\", \"TD\", \"DTR\", \"SG\", \"DSR\", "
                               "\"RTS\", \"CTS\", \"RI\"]\n"),
              std::string::npos)
        << harness.out;
    EXPECT_NE(harness.out.find("  \"External modem\":\n    type: DB25\n"), std::string::npos);

    // Each wire keeps its pins, the left one in its DE-9 number.
    const std::map<int, int> adapter = {{8, 1}, {3, 2}, {2, 3},  {20, 4}, {7, 5},
                                        {6, 6}, {4, 7}, {5, 8}, {22, 9}};
    const std::string db25 = run({"cable", "--wireviz", "1", "2"}).out;
    std::vector<int> expected;
    for (const int pin : connection_pins(db25, "PC 9-pin")) expected.push_back(adapter.at(pin));
    // connection_pins gives an empty list when the device is not found. Without this line two
    // empty lists would compare equal and the test would pass on nothing.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(connection_pins(harness.out, "PC 9-pin"), expected);
    EXPECT_EQ(connection_pins(harness.out, "External modem"),
              connection_pins(db25, "External modem"));
}

// The notes of the page say what the records leave to the technician: clocks
// that one side cannot take, inputs left open, pacing over a modem's RTS.
TEST_F(cli_test, cable_notes_say_what_the_pair_leaves_open) {
    // Each company has a name of its own, so the cases can pick a device by one word.
    write_database({with_company(pc_db25(), "Alpha"), with_company(synchronous_modem(), "Beta"),
                    with_company(modem_with_loop_tests(), "Charlie"),
                    with_company(external_modem(), "Delta"),
                    with_company(full_terminal(), "Echo")});
    const struct {
        const char* first;
        const char* second;
        // The lines are wrapped as the page wraps them. They are joined with their indent into one
        // block, which must appear unbroken, but other notes may stand before or after it.
        std::vector<std::string> notes;
    } cases[] = {
        {"alpha", "beta",
         {"The right device gives clocks on 15 (TC) and 17 (RC), which",
          "the left device cannot take: the pair works only if both",
          "devices can run asynchronously."}},
        {"alpha", "charlie",
         {"18 (LL) of the right device is left open: its signal is not",
          "one the program knows.", "21 (RL) of the right device is left open: its signal is not",
          "one the program knows."}},
        {"delta", "echo",
         {"The busy line 20 (DTR) of the right device reaches 4 (RTS)",
          "of the left device: that paces only a device that stops",
          "sending while RTS is off (on a modem that switches its",
          "carrier with RTS it drops the carrier); otherwise pace it", "by XON/XOFF."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " " + c.second);
        const result page = run({"cable", c.first, c.second});
        EXPECT_EQ(page.status, 0);
        std::string lines;
        for (const std::string& note : c.notes) lines += std::string(21, ' ') + note + '\n';
        EXPECT_NE(page.out.find(lines), std::string::npos) << page.out;
    }
}

TEST_F(cli_test, bad_arguments_and_databases_end_with_status_2) {
    // Two records and one byte more, 2 * 372 + 1 = 745, the number that the message must repeat.
    write_file("short.dat", std::string(372 * 2 + 1, ' '));
    struct case_t {
        std::vector<std::string> arguments;
        // Only the first line is compared; usage text or a list of matching devices may follow it.
        std::string first_err_line;
    } cases[] = {
        {{}, "usage: harnex-cli [--home DIR] list [--database FILE]"},
        {{"draw", "1", "2"}, "harnex-cli: unknown command draw"},
        {{"cable", "--net", "1", "2"}, "harnex-cli: unknown option --net"},
        {{"cable", "--nets", "--wireviz", "1", "2"},
         "harnex-cli: --nets and --wireviz exclude each other"},
        {{"list", "--database"}, "harnex-cli: --database needs a file name"},
        {{"list", "1"}, "harnex-cli: list takes no devices"},
        {{"cable", "1"}, "harnex-cli: cable needs two devices, FIRST and SECOND"},
        {{"cable", "1", "2", "3"}, "harnex-cli: cable needs two devices, FIRST and SECOND"},
        {{"list", "--database", "missing.dat"},
         "harnex-cli: missing.dat: No such file or directory"},
        {{"--home", "nowhere", "cable", "1", "2"},
         "harnex-cli: nowhere/database.dat: No such file or directory"},
        {{"cable", "--database", "short.dat", "1", "2"},
         "harnex-cli: short.dat: damaged: 745 bytes is not a whole number of 372-byte records"},
        {{"cable", "pc db25", "modem"}, "harnex-cli: \"pc db25\" matches 3 devices:"},
        {{"cable", "alpha", "zulu"}, "harnex-cli: no device matches \"zulu\""},
        {{"cable", "0", "1"}, "harnex-cli: no device number 0 (the database has 9), and no device matches \"0\""},
        {{"cable", "1", "10"}, "harnex-cli: no device number 10 (the database has 9), and no device matches \"10\""},
        {{"cable", "1", "99999999999"},
         "harnex-cli: no device number 99999999999 (the database has 9), and no device matches \"99999999999\""},
        // Each subcommand takes its own options; the program's come first.
        {{"list", "--replace", "--nets"}, "harnex-cli: list does not take --replace"},
        {{"export", "--de9", "left"}, "harnex-cli: export does not take --de9"},
        {{"cable", "--keep-going", "1", "2"}, "harnex-cli: cable does not take --keep-going"},
        {{"import", "--wireviz", "in.txt"}, "harnex-cli: import does not take --wireviz"},
        {{"delete", "--uncoded", "1"}, "harnex-cli: delete does not take --uncoded"},
        {{"list", "--version"}, "harnex-cli: --version goes before the subcommand"},
        {{"list", "--home", "."}, "harnex-cli: --home goes before the subcommand"},
        {{"--database", "x.dat", "list"}, "harnex-cli: --database goes after the subcommand"},
        {{"--version", "list"}, "harnex-cli: --version takes nothing after it"},
        {{"--home"}, "harnex-cli: --home needs a folder name"},
        // Digits that number no record are a text, found in three products.
        {{"cable", "1", "25"}, "harnex-cli: \"25\" matches 3 devices:"},
    };
    for (const case_t& c : cases) {
        // Joins all the words for the trace, because the first case has none and an index into it
        // would be out of range.
        std::string words;
        for (const std::string& word : c.arguments) words += word + " ";
        SCOPED_TRACE(words);
        const result failed = run(c.arguments);
        EXPECT_EQ(failed.status, 2);
        EXPECT_EQ(failed.out, "");
        EXPECT_EQ(failed.err.substr(0, failed.err.find('\n')), c.first_err_line);
    }

    // Digits that number no record find the one device that holds them.
    write_database({with_company(pc_db25(), "Alpha Computers"),
                    with_company(port_record("2400 bit/s modem", "C14", {{2, "TD", 'T'}, {3, "RD", 'F'}, {7, "SG", 'N'}}),
                                 "Beta Modems")});
    const result by_text = run({"cable", "--nets", "Alpha", "2400"});
    EXPECT_EQ(by_text.status, 0) << by_text.err;
    EXPECT_EQ(by_text.out.substr(0, by_text.out.find('\n')), "devices 1 2");
    // Puts the nine bench devices back, as the check below needs the two Gamma printers and their
    // numbers 3 and 4.
    write_database(bench_devices());

    // The devices a text matches are listed, as list prints them.
    EXPECT_EQ(run({"cable", "Gamma", "1"}).err,
              "harnex-cli: \"Gamma\" matches 2 devices:\n"
              "3\tGamma Printers\tPrinter busy on 4\tPort\tP12\n"
              "4\tGamma Printers\tXON/XOFF printer\tPort\tP06\n");
}

}  // namespace
}  // namespace harnex
