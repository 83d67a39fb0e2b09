/*
 * Checks the text that is shown for a cable: the design with its header and wires, the page that
 * puts both devices' details above it, the loopback plug page, and the final change of lines to
 * UTF-8. The expected lines are built column by column from single-byte line-drawing codes, which
 * page_text alone turns into Unicode. Nets hold DB-25 pin numbers, and the pin_numbering argument
 * changes only the numbers and labels shown. Where a test takes its expected notes from
 * cable_note_lines or plug_notes, it checks where they stand, not how they are worded.
 */
#include "domain/cable_page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "domain/port_fixture.h"

namespace harnex {
namespace {

using namespace harnex::testing;

const std::string indent(21, ' ');
using lines = std::vector<std::string>;
// One byte stands for one column: \xC4 is the horizontal line of code page 437, so the string's
// size is also the width drawn.
std::string wire(std::size_t length) { return std::string(length, '\xC4'); }

device_record named(device_record record, std::string_view company) {
    set_field(record.company, company);
    return record;
}

// A plan as plan_cable would give it for a printer chosen before a PC:
// the PC on the left, a wire and a wire to two pins.
cable_plan printer_first_plan() {
    cable_plan plan;
    plan.lookup = {lookup_outcome::diagram, 7, true};
    // The tests pass the devices in the order chosen, printer then PC, and this flag is what puts
    // the second one on the left.
    plan.swapped = true;
    plan.standard = standard_fit::right;
    plan.cable.number = 7;
    plan.cable.nets = nets_of("L2-R3 L20-R6-R8");
    plan.cable.notes = {"A note."};
    return plan;
}

std::vector<std::string> indented(const std::vector<std::string>& notes) {
    std::vector<std::string> lines;
    for (const std::string& note : notes) lines.push_back(indent + note);
    return lines;
}

TEST(cable_page_test, the_design_lines_name_the_left_device_first_in_the_numbers_shown) {
    const cable_plan plan = printer_first_plan();
    const device_record printer = named(printer_busy_on_20(), "Gamma Printers");
    const device_record pc = named(pc_9pin(), "Alpha");
    // The same two nets are shown in three numberings. A plain wire has 25 dashes; the branched
    // one has 23, a tee and a dash, so the right-hand numbers stay in one column. The corner below
    // is at column 21 + 26 = 47, right under the tee at 21 + 3 + 23. The labels keep their right
    // edges too: 15 + 4 and 10 + 9 both end at 19.
    const struct {
        pin_numbering numbering;
        std::string pins, first_wire, second_wire, third_wire;
        std::vector<std::string> end_notes;
    } cases[] = {
        {{},
         std::string(15, ' ') + "pins" + std::string(31, ' ') + "pins",
         indent + " 2 " + wire(25) + " 3",
         indent + "20 " + wire(23) + "\xC2\xC4 6",
         indent + std::string(26, ' ') + "\xC0\xC4 8",
         {}},
        {{connector::de9, connector::db25},
         std::string(10, ' ') + "DE-9 pins" + std::string(31, ' ') + "pins",
         indent + " 3 " + wire(25) + " 3",
         indent + " 4 " + wire(23) + "\xC2\xC4 6",
         indent + std::string(26, ' ') + "\xC0\xC4 8",
         {indent + "Left end: DE-9 (EIA-574)."}},
        {{connector::db25, connector::rj45},
         std::string(15, ' ') + "pins" + std::string(26, ' ') + "RJ45 pins",
         indent + " 2 " + wire(25) + " 5",
         indent + "20 " + wire(23) + "\xC2\xC4 1",
         indent + std::string(26, ' ') + "\xC0\xC4 2",
         {indent + "Right end: RJ45 wired to EIA-561."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pins);
        // Each name is centred in a half of 35 characters, the odd blank going after it. "PC
        // 9-pin" has 8, so 13 blanks lead and 14 follow; "Printer busy on 20" has 18, so 8 more
        // lead it in the right half.
        std::vector<std::string> expected = {
            std::string(13, ' ') + "PC 9-pin" + std::string(14 + 8, ' ') + "Printer busy on 20",
            c.pins,
            "",
            c.first_wire,
            c.second_wire,
            c.third_wire,
            "",
        };
        // The notes are asked for in the numbering of the case, since pin numbers in them change
        // with the connector.
        for (const std::string& note : indented(cable_note_lines(plan, c.numbering)))
            expected.push_back(note);
        // The lines that name a connector other than DB-25 come after the notes of the cable.
        expected.insert(expected.end(), c.end_notes.begin(), c.end_notes.end());
        EXPECT_EQ(design_lines(plan, printer, pc, c.numbering, design_for::page), expected);
    }
}

TEST(cable_page_test, the_page_names_both_devices_above_the_design) {
    const cable_plan plan = printer_first_plan();
    device_record printer = named(printer_busy_on_20(), "Gamma Printers");
    set_field(printer.product, std::string(40, 'p') + " and more");
    // A code field of blanks must be shown as "none", not as an empty space after "Code:".
    set_field(printer.pin_config, "   ");
    set_field(printer.note1, "Busy when DTR (pin 20) is off.");
    // The two leading blanks are part of the text and must survive: the expected line has them
    // after the seven blanks of the margin.
    set_field(printer.note2, "  Set switch 3 for 9600 bit/s.");
    // Each note that is not blank, on a line of its own.
    device_record pc = named(pc_9pin(), "Alpha");
    set_field(pc.note1, "   ");
    set_field(pc.note2, std::string(50, 'n'));
    std::vector<std::string> expected = {
        "Left:  Alpha",
        "       PC 9-pin",
        "       Port: Port   Code: C01",
        "       " + std::string(50, 'n'),
        "Right: Gamma Printers",
        "       " + std::string(40, 'p') + " and more",
        "       Port: Port   Code: none",
        "       Busy when DTR (pin 20) is off.",
        "         Set switch 3 for 9600 bit/s.",
        "",
    };
    const std::vector<std::string> design = design_lines(plan, printer, pc, {}, design_for::page);
    expected.insert(expected.end(), design.begin(), design.end());
    EXPECT_EQ(cable_page(plan, printer, pc, {}), expected);
    // The header takes 35 characters of the name.
    EXPECT_EQ(design.front(),
              std::string(13, ' ') + "PC 9-pin" + std::string(14, ' ') + std::string(35, 'p'));
}

TEST(cable_page_test, without_a_cable_the_message_and_the_reasons) {
    cable_plan plan;
    // The plan has no nets, so the page ends with the message for this outcome and then the
    // obstacles, in their order. It is not swapped, so the first device stays on the left.
    plan.lookup.outcome = lookup_outcome::two_peripherals;
    plan.obstacles = {"First reason.", "Second reason."};
    const device_record one = named(xon_printer(), "One"), two = named(printer_busy_on_4(), "Two");
    EXPECT_EQ(cable_page(plan, one, two, {}),
              (std::vector<std::string>{"Left:  One", "       XON/XOFF printer",
                                        "       Port: Port   Code: P06", "Right: Two",
                                        "       Printer busy on 4", "       Port: Port   Code: P12",
                                        "", "We are sorry but that configuration cannot be cabled",
                                        "together.", "First reason.", "Second reason."}));
}

TEST(page_text_test, lines_become_utf8_without_trailing_blanks) {
    // Each line ends in a newline and loses its trailing blanks, so a line of blanks becomes an
    // empty one, while the leading blank of " 2" stays. Bytes above 127 are read as code page 437:
    // \x82 gives é.
    EXPECT_EQ(page_text({"Left:  Alpha  ", "", " 2 \xC4\xC4\xC2\xB3 \xDA\xD9", "    ", "caf\x82"}),
              "Left:  Alpha\n\n 2 \u2500\u2500\u252C\u2502 \u250C\u2518\n\ncaf\u00E9\n");
}

}  // namespace
}  // namespace harnex

namespace harnex {
namespace {

TEST(cable_page_test, the_loopback_page_draws_the_plug_under_the_device) {
    const device_record record = named(pc_9pin(), "Alpha");
    const device_pins pc = read_device_pins(record);
    const loopback_plug plug = make_loopback_plug(pc);
    const lines heading = {"Device: Alpha", "       PC 9-pin", "       Port: Port   Code: C01", "",
                           indent + "loopback plug"};
    // Each output on the left, the inputs it feeds on the right.
    lines db25 = heading;
    // Output 20 feeds three inputs, so its rows use a tee, a middle branch (\xC3) and a corner
    // (\xC0), one below the other.
    for (const std::string& line :
         {" 2 " + wire(25) + " 3", " 4 " + wire(25) + " 5", "20 " + wire(23) + "\xC2\xC4 6",
          std::string(26, ' ') + "\xC3\xC4 8", std::string(26, ' ') + "\xC0\xC4 22"})
        db25.push_back(indent + line);
    db25.emplace_back();
    for (const std::string& note : plug_notes(pc, plug, {})) db25.push_back(indent + note);
    EXPECT_EQ(loopback_page(record, pc, plug, {}), db25);

    // The rows keep the order of the DB-25 plug and only the numbers change: 2 to 3 becomes 3 to
    // 2, and 20 with 6, 8 and 22 becomes 4 with 6, 1 and 9. The line naming the connector comes
    // before the plug's notes.
    lines de9 = heading;
    for (const std::string& line :
         {" 3 " + wire(25) + " 2", " 7 " + wire(25) + " 8", " 4 " + wire(23) + "\xC2\xC4 6",
          std::string(26, ' ') + "\xC3\xC4 1", std::string(26, ' ') + "\xC0\xC4 9"})
        de9.push_back(indent + line);
    de9.emplace_back();
    de9.push_back(indent + "Plug: DE-9 (EIA-574).");
    for (const std::string& note : plug_notes(pc, plug, {connector::de9}))
        de9.push_back(indent + note);
    EXPECT_EQ(loopback_page(record, pc, plug, {connector::de9}), de9);

    // A device that cannot be looped: why, in place of the plug.
    const device_record sender = named(port_record("Sender", "", {{2, "TD", 'F'}}), "Beta");
    const device_pins pins = read_device_pins(sender);
    EXPECT_EQ(loopback_page(sender, pins, make_loopback_plug(pins), {}),
              (lines{"Device: Beta", "       Sender", "       Port: Port   Code: none", "",
                     indent + "loopback plug", "",
                     indent + "The device has no data input: it cannot read back what it",
                     indent + "sends."}));
}

}  // namespace
}  // namespace harnex
