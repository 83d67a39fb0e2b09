/*
 * Tests how the wiring source becomes the diagrams on the screen. The parser turns each G line
 * into nets and notes, the drawing turns those into lines of line-drawing characters, and the
 * generator puts them into a text file with an index beside it. Small sources and hand-made
 * diagrams check the parser and the drawing, and the later tests hold the shipped files and the
 * generator program to the same path. Bad sources are made from a valid one with 73 diagrams, so
 * that each case changes one thing.
 */
#include "domain/hookup_drawing.h"
#include "tooling/hookup_text.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "support/shipped_data.h"
#include "support/test_support.h"
#include "tooling/whole_files.h"
#include "tooling/index_builder.h"

namespace harnex {
namespace {

std::string source_file(const std::string& name) {
    return testing::read_file(testing::data_path(name));
}

// A valid source: every diagram a straight three-wire cable, then the extra lines.
std::string nets_with(const std::string& extra) {
    std::string text = "# comment\n\n";
    for (int n = 1; n <= 73; ++n) {
        char line[40];
        std::snprintf(line, sizeof line, "G%02d L2-R2 L3-R3 L7-R7\n", n);
        text += line;
    }
    return text + extra;
}

TEST(hookup_drawing_test, parses_nets_jumpers_and_notes) {
    std::string text = nets_with("G05 note First note.\r\nG05 note   Second  note\r\n");
    // 21 is the length of the wiring line without its line end. The new wiring has crossed wires,
    // a jumper on one side and a net of three pins.
    text.replace(text.find("G05 L2-R2 L3-R3 L7-R7"), 21, "G05 L2-R3 L3-R2 L7-R7 L4-L5 L20-R6-R8");
    result<std::vector<wiring_diagram>> built = parse_hookup_nets(text);
    ASSERT_TRUE(built) << built.error();
    const std::vector<wiring_diagram> diagrams = std::move(*built);
    ASSERT_EQ(diagrams.size(), 73U);
    const wiring_diagram& g05 = diagrams[4];
    EXPECT_EQ(g05.number, 5);
    std::vector<std::string> nets;
    for (const net& wires : g05.nets) nets.push_back(net_text(wires));
    EXPECT_EQ(nets, (std::vector<std::string>{"L2-R3", "L3-R2", "L7-R7", "L4-L5", "L20-R6-R8"}));
    // Blanks before a note are dropped and those inside it are kept, and the CR before the line
    // feed is not part of the note.
    EXPECT_EQ(g05.notes, (std::vector<std::string>{"First note.", "Second  note"}));
    EXPECT_TRUE(diagrams[0].notes.empty());
}

TEST(hookup_drawing_test, rejects_bad_sources) {
    // A note must not begin with a dot because the finished text ends each section with a line
    // such as .G01, and a note is printed on a line of its own.
    const struct {
        const char* extra;
        const char* error;
    } cases[] = {
        {"G74 L2-R2\n", "line 76: expected a key G01 to G73"},
        {"g01 L2-R2\n", "line 76: expected a key G01 to G73"},
        {" G01 note x\n", "line 76: expected a key G01 to G73"},
        {"G01 L2-R2\n", "line 76: G01 is wired twice"},
        {"G01 note\n", "line 76: empty note"},
        {"G01 note .hidden\n", "line 76: a note must not begin with \".\""},
    };
    for (const auto& c : cases) {
        const result<std::vector<wiring_diagram>> diagrams = parse_hookup_nets(nets_with(c.extra));
        EXPECT_FALSE(diagrams) << c.extra;
        EXPECT_EQ(diagrams.error(), c.error) << c.extra;
    }
    // A pin is a side, L or R, and a number from 1 to 25 without a leading zero. A pin named twice
    // within one net, as in L2-L2, gets the same message as one shared by two nets.
    const struct {
        const char* wiring;
        const char* error;
    } wirings[] = {
        {"G02", "line 4: no nets"},
        {"G02 L2", "line 4: net \"L2\" joins fewer than two pins"},
        {"G02 L2-R26", "line 4: bad pin reference in \"L2-R26\""},
        {"G02 L0-R2", "line 4: bad pin reference in \"L0-R2\""},
        {"G02 L02-R2", "line 4: bad pin reference in \"L02-R2\""},
        {"G02 X2-R2", "line 4: bad pin reference in \"X2-R2\""},
        {"G02 L2--R2", "line 4: bad pin reference in \"L2--R2\""},
        {"G02 L2-R2 R2-L3", "line 4: R2 is in two nets"},
        {"G02 L2-L2", "line 4: L2 is in two nets"},
    };
    for (const auto& c : wirings) {
        std::string text = nets_with("");
        text.replace(text.find("G02 L2-R2 L3-R3 L7-R7"), 21, c.wiring);
        const result<std::vector<wiring_diagram>> diagrams = parse_hookup_nets(text);
        EXPECT_FALSE(diagrams) << c.wiring;
        EXPECT_EQ(diagrams.error(), c.error) << c.wiring;
    }
    std::string missing = nets_with("");
    // Erasing from G73 to the end leaves 72 diagrams. The message has no line number because it is
    // about a line that is not there.
    missing.erase(missing.find("G73"));
    const result<std::vector<wiring_diagram>> diagrams = parse_hookup_nets(missing);
    EXPECT_FALSE(diagrams);
    EXPECT_EQ(diagrams.error(), "G73 has no wiring line");
}

// Line-drawing bytes shown as ASCII: '-' and '|' lines, '+' every corner and tee.
std::string plain(std::string line) {
    for (char& c : line) {
        // char may be signed, and then 0xC4 would be negative and match no case; the cast keeps
        // the values in 0 to 255.
        switch (static_cast<unsigned char>(c)) {
            case 0xC4: c = '-'; break;
            case 0xB3: c = '|'; break;
            case 0xDA:
            case 0xBF:
            case 0xC0:
            case 0xD9:
            case 0xC2:
            case 0xB4:
            case 0xC3: c = '+'; break;
            default: break;
        }
    }
    return line;
}

TEST(hookup_drawing_test, draws_wires_and_jumpers_on_their_side) {
    wiring_diagram diagram;
    diagram.number = 7;
    diagram.nets = {{{'L', 2}, {'R', 3}},
                    {{'L', 4}, {'L', 5}},
                    {{'L', 20}, {'R', 6}, {'R', 8}},
                    {{'L', 6}, {'L', 8}, {'L', 11}, {'R', 20}},
                    {{'R', 4}, {'R', 5}}};
    diagram.notes = {"A note."};
    std::vector<std::string> lines;
    for (const std::string& line : draw_diagram(diagram)) lines.push_back(plain(line));
    // A net takes as many lines as its fuller side has pins. The first line carries the wire
    // across, and further pins hang on a + next to their own side: L20 with R6 and R8 takes two
    // lines. The lines of a jumper never cross to the other side. Nets keep the order in which
    // they were given, and a blank line parts them from the notes.
    const std::vector<std::string> expected{
        " 2 ------------------------- 3",
        " 4 -+",
        " 5 -+",
        "20 -----------------------+- 6",
        "                          +- 8",
        " 6 -+----------------------- 20",
        " 8 -+",
        "11 -+",
        "                          +- 4",
        "                          +- 5",
        "",
        "A note.",
    };
    EXPECT_EQ(lines, expected);
}

// On a DE-9 side the same drawing carries the DE-9 numbers; the other side
// keeps its DB25 numbers, and the pins line marks the DE-9 side.
TEST(hookup_drawing_test, a_de9_side_shows_its_de9_numbers) {
    // The nets are given in DB25 numbers, and only the numbers drawn change: 2, 20, 4, 5 and 7 on
    // the left show as 3, 4, 7, 8 and 5. The order of the lines still follows the nets.
    const std::vector<net> nets = {{{'L', 2}, {'R', 3}},
                                   {{'L', 20}, {'R', 6}, {'R', 8}},
                                   {{'L', 4}, {'L', 5}},
                                   {{'L', 7}, {'R', 7}}};
    std::vector<std::string> lines;
    for (const std::string& line :
         draw_diagram(nets, pin_numbering{connector::de9, connector::db25}, {"Note."}))
        lines.push_back(plain(line));
    EXPECT_EQ(lines, (std::vector<std::string>{
                         " 3 ------------------------- 3",
                         " 4 -----------------------+- 6",
                         "                          +- 8",
                         " 7 -+",
                         " 8 -+",
                         " 5 ------------------------- 7",
                         "",
                         "Note.",
                     }));

    // The right "pins" starts at column 50 in each case. With two DB25 sides that is 15 + 4 + 31 =
    // 50; with two DE-9 sides the label starts at 10 + 9 + 26 = 45, and "DE-9 " fills the five
    // columns before the word.
    const struct {
        pin_numbering numbering;
        std::string line;
    } cases[] = {
        {{connector::db25, connector::db25},
         std::string(15, ' ') + "pins" + std::string(31, ' ') + "pins"},
        {{connector::de9, connector::db25},
         std::string(10, ' ') + "DE-9 pins" + std::string(31, ' ') + "pins"},
        {{connector::db25, connector::de9},
         std::string(15, ' ') + "pins" + std::string(26, ' ') + "DE-9 pins"},
        {{connector::de9, connector::de9},
         std::string(10, ' ') + "DE-9 pins" + std::string(26, ' ') + "DE-9 pins"},
    };
    for (const auto& c : cases) EXPECT_EQ(pins_line(c.numbering), c.line);
}

// The right pin numbers stand under the right "pins" label (screen column 50,
// 21 columns after the start of a diagram line).
TEST(hookup_drawing_test, right_pins_line_up_under_their_label) {
    wiring_diagram diagram;
    // Every line of these two nets has a pin on the right; a jumper on the left would give short
    // lines without one. R25 covers a number of two digits.
    diagram.nets = {{{'L', 20}, {'R', 6}, {'R', 8}}, {{'R', 4}, {'R', 25}}};
    for (const std::string& line : draw_diagram(diagram)) {
        // Column 50 less 21 is index 29, where the number has to start, with a blank before it.
        // The length is asserted first because a shorter line has no index 29.
        ASSERT_GE(line.size(), 30U);
        EXPECT_EQ(line[28], ' ') << line;
        EXPECT_NE(line[29], ' ') << line;
    }
}

TEST(hookup_drawing_test, generated_files_are_fresh) {
    const std::vector<wiring_diagram> diagrams = testing::shipped_diagrams();
    ASSERT_FALSE(diagrams.empty());
    const std::string text = hookup_text(diagrams);
    // The index is made from the new text, not from the shipped one, since its entries hold
    // offsets into the text they were found in.
    result<std::vector<index_entry>> indexed = find_sections(text);
    ASSERT_TRUE(indexed) << indexed.error();
    const std::vector<index_entry> entries = std::move(*indexed);
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing both files in full.
    EXPECT_TRUE(text == source_file("hookup.txt"))
        << "data/hookup.txt is stale: run build-dir/tools/hookup_gen " HARNEX_SOURCE_DIR;
    EXPECT_TRUE(encode_index(entries) == source_file("hookup.x")) << "data/hookup.x is stale";
}

// A write that fails only when the file is closed (a small index on a full
// disk) must still fail the generator.
TEST(hookup_drawing_test, generator_reports_a_failed_write) {
    const std::filesystem::path tool = std::string(HARNEX_BINARY_DIR) + "/tools/hookup_gen";
    if (!std::filesystem::exists(tool)) GTEST_SKIP() << "hookup_gen is not built";
    // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char folder[] = "/tmp/hookup_gen_test-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::filesystem::path data = std::filesystem::path(folder) / "data";
    std::filesystem::create_directory(data);
    ASSERT_TRUE(write_whole_file(data / "hookup.nets", source_file("hookup.nets")));
    // Opening /dev/full works, but what is written to it fails as on a full disk. The link sends
    // only the index there; the rest of the folder is ordinary.
    std::filesystem::create_symlink("/dev/full", data / "hookup.x");
    const std::string command = tool.string() + " " + folder + " 2>/dev/null";
    const int status = std::system(command.c_str());
    // The folder goes before the assertions, as a failed one would leave the test at once. Only
    // the link is removed, not the device it points to.
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(WIFEXITED(status));
    // Exactly 1 is asked for, since the shell returns 126 or 127 when it cannot start the tool,
    // and that must not pass as a reported write error.
    EXPECT_EQ(WEXITSTATUS(status), 1);
}

// Each shipped section, as the reader will hand it over, fits under the
// header of the cable design screen.
TEST(hookup_drawing_test, every_section_fits_the_screen) {
    const std::string text = source_file("hookup.txt");
    result<std::vector<index_entry>> built = find_sections(text);
    ASSERT_TRUE(built) << built.error();
    const std::vector<index_entry> entries = std::move(*built);
    ASSERT_EQ(entries.size(), 73U);
    for (int n = 1; n <= 73; ++n) {
        char key[8];
        std::snprintf(key, sizeof key, "G%02d", n);
        const index_entry& entry = entries[static_cast<std::size_t>(n - 1)];
        ASSERT_EQ(entry.key, key);
        std::size_t lines = 0;
        // The offset lies past the section's opening marker, so the first line read already
        // belongs to the diagram. The walk ends at the closing line, .G01 for the first section,
        // which is not counted.
        for (std::size_t at = entry.offset; at < text.size();) {
            const std::size_t end = text.find("\r\n", at);
            ASSERT_NE(end, std::string::npos) << key;
            const std::string line = text.substr(at, end - at);
            at = end + 2;
            if (line == std::string(".") + key) break;
            EXPECT_FALSE(line.starts_with('.')) << key;
            EXPECT_LE(line.size(), diagram_width) << key << ": " << line;
            EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << key;
            ++lines;
        }
        EXPECT_GE(lines, 3U) << key;
        EXPECT_LE(lines, diagram_height) << key;
    }
}

}  // namespace
}  // namespace harnex
