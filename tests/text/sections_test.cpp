/*
 * Checks show_section on texts and indexes written to the test's folder, and the errors of
 * find_sections. A lookup takes the key's offset from the index, reads the text from there and
 * passes each line to collect, which appends it to a shared vector that must be cleared between
 * lookups. Sound indexes come from write_indexed; hand-made ones are joined from entry, so that
 * they can hold chosen offsets and damage.
 */
#include "text/sections.h"

#include <string>
#include <vector>

#include "support/test_support.h"
#include "tooling/index_builder.h"

namespace harnex {
namespace {

using testing::crlf;
using testing::write_file;
using testing::write_indexed;

std::vector<std::string> handed;
void collect(const char* line) { handed.emplace_back(line); }

// One index entry in the stored format.
std::string entry(std::string_view key, unsigned long offset) {
    // An entry is a length byte, the key and a four-byte offset with nothing around them, so
    // entries can simply be joined; G02 takes 1 + 3 + 4 = 8 bytes.
    return encode_index({{std::string(key), offset}});
}

class sections_test : public testing::console_test {
protected:
    void SetUp() override {
        console_test::SetUp();
        handed.clear();
    }

    // Writes the text and the index the tool would build for it.
    std::vector<std::string> lookup(const char* key, int expected_result) {
        // Nothing is written here: the test must already have put hookup.txt and its index in
        // place.
        handed.clear();
        EXPECT_EQ(show_section("hookup.txt", key, collect), expected_result) << key;
        return handed;
    }
};

using lines = std::vector<std::string>;

TEST_F(sections_test, finds_sections_and_ends_them_by_the_marker_rule) {
    write_indexed("hookup.txt", crlf(".begin G01\n"
                                     "first\n"
                                     ".G01\n"
                                     ".begin G02\n"
                                     "before note\n"
                                     ".NOTE not shown\n"
                                     ".G0 not an end either\n"
                                     "after note\n"
                                     ".G02 and more ends it\n"
                                     "outside\n"
                                     ".begin G03\n"
                                     "third\n"
                                     ".G03\n"));
    // A key in lower case still finds G02. Inside the section, other lines starting with a dot are
    // left out, and the one starting with .G02 ends it.
    EXPECT_EQ(lookup("g02", 1), (lines{"before note\r\n", "after note\r\n"}));
    EXPECT_EQ(lookup("G01", 1), (lines{"first\r\n"}));
    EXPECT_EQ(lookup("G03", 1), (lines{"third\r\n"}));
    EXPECT_EQ(lookup("G04", 0), lines{});
    // Keys must match as a whole, so neither a shorter nor a longer one finds G01.
    EXPECT_EQ(lookup("G0", 0), lines{});
    EXPECT_EQ(lookup("G01X", 0), lines{});
    EXPECT_EQ(lookup("AVERYLONGKEYBEYONDTHELIMIT", 0), lines{});
}

TEST_F(sections_test, section_without_marker_runs_to_the_end_and_lines_are_split) {
    // Hand-made index: a section that is never ended, read in 83-byte pieces.
    std::string text = crlf("skipped\n" + std::string(81, 'a') + "\n" + std::string(82, 'b') +
                            "\n" + std::string(100, 'c') + "\n") +
                       "cut\rhere\r\n" + std::string("nul\0here\r\n", 10) + "\x80\xff\r\nlast";
    write_file("hookup.txt", text);
    // Offset 9 passes over "skipped" and its line end, 7 + 2 bytes.
    write_file("hookup.x", entry("G05", 9));
    // The 81 a's and their line end fill one piece of 83 bytes. The 82 b's need 84, so the "\n" is
    // left for a piece of its own and comes out as an empty line; the 100 c's split into 83 and
    // 17. A piece is cut at its first "\r" or NUL, and "\r\n" is added even to the last line,
    // which had none.
    EXPECT_EQ(lookup("G05", 1), (lines{std::string(81, 'a') + "\r\n",
                                       std::string(82, 'b') + "\r\n", "\r\n",
                                       std::string(83, 'c') + "\r\n",
                                       std::string(17, 'c') + "\r\n", "cut\r\n", "nul\r\n",
                                       "\x80\xff\r\n", "last\r\n"}));
}

TEST_F(sections_test, missing_files_give_one_message_line) {
    // With both files missing it is the index that is reported.
    EXPECT_EQ(lookup("G01", 0), (lines{"Cannot find index file.  Please contact your vendor.\r\n"}));
    write_file("hookup.x", entry("G01", 0));
    EXPECT_EQ(lookup("G01", 0), (lines{"Cannot find text file.  Please contact your vendor.\r\n"}));
    // The index name is the text name up to its first ".", then ".x".
    write_file("notes", "shown\r\n");
    write_file("notes.x", entry("N1", 0));
    handed.clear();
    EXPECT_EQ(show_section("notes", "N1", collect), 1);
    EXPECT_EQ(handed, (lines{"shown\r\n"}));
}

TEST_F(sections_test, damaged_index_ends_the_lookup) {
    write_file("hookup.txt", crlf("one\n.G01\ntwo\n.G02\n"));
    const std::string good = entry("G01", 0);
    // With line ends, "one" takes 5 bytes and ".G01" takes 6, so "two" starts at 11; the whole
    // text is 22 bytes long.
    const std::string wanted = entry("G02", 11);
    // Lengths 0 and 20 come with all the bytes of such an entry, so a reader that merely skipped
    // it would reach G02; the expected 0 shows that the lookup stops there. An offset at or past
    // the end still counts as found, with result 1 and no lines.
    struct case_t {
        const char* what;
        std::string index;
        int result;
        lines shown;
    } cases[] = {
        {"intact", good + wanted, 1, {"two\r\n"}},
        {"length 0", good + std::string(5, '\0') + wanted, 0, {}},
        {"length 20", good + std::string(1, '\x14') + std::string(24, 'G') + wanted, 0, {}},
        {"length 255", good + std::string(1, '\xff') + wanted, 0, {}},
        {"cut in the key", good + wanted.substr(0, 3), 0, {}},
        {"cut in the offset", good + wanted.substr(0, 6), 0, {}},
        {"offset at the end", good + entry("G02", 22), 1, {}},
        {"offset far beyond", good + entry("G02", 0xFFFFFFFFul), 1, {}},
        {"key not upper case", good + entry("g02", 11), 0, {}},
        {"key with NUL", good + entry(std::string_view("G02\0", 4), 11), 0, {}},
    };
    for (const case_t& c : cases) {
        write_file("hookup.x", c.index);
        EXPECT_EQ(lookup("G02", c.result), c.shown) << c.what;
        // The entry before the damage is still found.
        EXPECT_EQ(lookup("G01", 1), (lines{"one\r\n"})) << c.what;
    }
}

TEST_F(sections_test, builder_rejects_badly_marked_texts) {
    // The line number, counted from 1, is that of the .begin at fault; a section that never ends
    // is reported without one. Lower case, empty and 20-character keys are refused.
    struct case_t {
        const char* text;
        const char* error;
    } cases[] = {
        {".begin G01\nnever ended\n", "section G01 is never ended"},
        {".begin G01\n.begin G02\n.G02\n.G01\n",
         "line 2: section G01 is not ended before the next one begins"},
        {".begin G01\n.G01\n.begin G01\n.G01\n", "line 3: section G01 repeated"},
        {".begin g01\n.g01\n", "line 1: bad section key"},
        {"text before\n.begin \n.\n", "line 2: bad section key"},
        {".begin ABCDEFGHIJKLMNOPQRST\n.ABCDEFGHIJKLMNOPQRST\n", "line 1: bad section key"},
    };
    for (const case_t& c : cases) {
        const result<std::vector<index_entry>> entries = find_sections(crlf(c.text));
        EXPECT_FALSE(entries) << c.text;
        EXPECT_EQ(entries.error(), c.error) << c.text;
    }
}

}  // namespace
}  // namespace harnex
