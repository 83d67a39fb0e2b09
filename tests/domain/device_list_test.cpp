/*
 * Tests the path between the text form of a device list and the fixed-width records made from it.
 * Small texts go through the strict builder, the more lenient reader and the counter of lines and
 * blocks, and records go back through the text writer, so that each direction is checked against
 * the other. The reader and the counter keep state between pieces of text and need their finish
 * call before the results are complete. The last tests compare the shipped database with its
 * source and check the wiring of named starter devices.
 */
#include "domain/device_list.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "support/record_fixture.h"
#include "support/shipped_data.h"
#include "support/test_support.h"

namespace harnex {
namespace {

// The block ends with a line end but no blank line, so a test can append one more line, such as
// "pin 9: xyzq", and it still belongs to this device. It fills ten lines, which the line numbers
// expected further down count on. The lower-case "td t" is there for the folding to capitals,
// while the note has to keep its case.
constexpr const char* modem_block =
    "company: acme\nproduct: Line modem\nport: Line\ntype: M\nexpect: C12\n"
    "pin 2: td t\npin 3: RD F\npin 7: SG N\npin 20: DTR T\nnote1: Keeps its Case\n";

TEST(device_list_test, builds_and_sorts_records) {
    std::string text = std::string("# comment\n\n") + modem_block +
                       "\ncompany: Able\nproduct: P\nport: X\ntype: P\nexpect: P14\n"
                       "pin 2: RD T\npin 3: TD F\npin 8: DCD F\nflow: 20\n";
    result<std::vector<device_record>> built = build_device_list(testing::crlf(text));
    ASSERT_TRUE(built) << built.error();
    const std::vector<device_record> records = std::move(*built);
    ASSERT_EQ(records.size(), 2u);
    // Able stands second in the text but first in the result, so the records come back sorted and
    // not in text order. The modem is therefore records[1].
    EXPECT_EQ(std::string(records[0].company, 4), "Able");
    const device_record& modem = records[1];
    EXPECT_EQ(std::string(modem.pin_config, 3), "C12");
    EXPECT_EQ(modem.config_end, '\0');
    // Five bytes from the abbreviation take in the direction too: "td t" is stored as TD padded to
    // four bytes, then T. Pin n sits at index n - 1, so index 1 is pin 2.
    EXPECT_EQ(std::string(modem.pins[1].abbreviation, 5), "TD  T");
    EXPECT_EQ(modem.pins[1].zero, '\0');
    // Pin 1 is not in the block. An unlisted pin holds blanks in both the abbreviation and the
    // direction, not zero bytes.
    EXPECT_EQ(std::string(modem.pins[0].abbreviation, 5), "     ");
    EXPECT_EQ(std::string(modem.note1, 14), "Keeps its Case");
    EXPECT_EQ(std::string(modem.line_end, 2), "\r\n");
    // The encoded file is the records end to end without a header or trailer, so two devices give
    // exactly twice record_size.
    EXPECT_EQ(encode_device_list(records).size(), 2 * record_size);
}

TEST(device_list_test, rejects_bad_blocks) {
    struct case_t {
        const char* text;
        const char* error;
    } cases[] = {
        {"company: a\nproduct: b\nport: c\ntype: C\n", "device at line 1: missing key expect"},
        {"\ncompany: a\nproduct: b\nport: c\ntype: M\nexpect: C01\npin 2: TD T\n",
         "device at line 2: wiring classifies as C06, not C01"},
        {"company: a\nproduct: b\nport: c\ntype: C\nexpect: none\npin 2: TD F\n",
         "device at line 1: no pin configuration code fits its wiring"},
        {"company: a\nproduct: b\nport: c\ntype: C\nexpect: none\n",
         "device at line 1: no pin configuration code fits its wiring, and it has no data pin"},
        {"company: a\ncompany: b\n", "line 2: key given twice"},
        {"company: a\npin 26: TD F\n", "line 2: pin number out of range"},
        {"company: a\npin 0: TD F\n", "line 2: pin number out of range"},
        // Once a fuzzer's find: the number wrapped round to pin 2.
        {"company: a\npin 4294967298: TD F\n", "line 2: pin number out of range"},
        {"company: a\npin 02: TD F\n", "line 2: bad pin number"},
        {"company: a\npin +2: TD F\n", "line 2: bad pin number"},
        {"company: a\npin  2: TD F\n", "line 2: bad pin number"},
        {"company: a\npin 2: TD F\npin 3: RD T\npin 2: TD T\n", "line 4: key given twice"},
        {"company: a\npin 2: XYZQ F\n", "line 2: unknown abbreviation"},
        {"company: a\npin 2: TD X\n", "line 2: direction must be T, F or N"},
        {"company: a\npin 2: TDATA F\n", "line 2: abbreviation must have 1 to 4 characters"},
        {"company: a\npin 2: \"T D F\n", "line 2: a quoted abbreviation must end with a quote"},
        {"company: 0123456789012345678901234567890\n", "line 1: value too long"},  // 31 characters
        {"colour: red\n", "line 1: unknown key"},
        {"# comment\nno colon here\n", "line 2: expected \"key: value\""},
        {"company: a\nnote1: tab\there\n", "line 2: raw control character U+0009"},
        {"company: a\nnote1: 100 \u20AC\n", "line 2: character U+20AC is not in code page 437"},
        {"company: a\nnote1: Soci\x82t\x82\n", "line 2: not UTF-8"},
    };
    for (const case_t& c : cases) {
        const result<std::vector<device_record>> records = build_device_list(c.text);
        EXPECT_FALSE(records) << c.text;
        // A mismatch above does not end the loop, so the error is asked for only when there is
        // one, and the remaining cases still run.
        if (!records) {
            EXPECT_EQ(records.error(), c.error) << c.text;
        }
    }
}

// The reader of the command line's import takes the entry form's own texts:
// any abbreviation of 1 to 4 characters.
TEST(device_list_test, import_takes_any_abbreviation) {
    // The same abbreviation makes build_device_list fail with "unknown abbreviation". Here it is
    // taken, folded to capitals, and the direction stays blank because the line gives none.
    const std::vector<listed_device> devices =
        read_device_list(std::string(modem_block) + "pin 9: xyzq\n", {});
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0].problem, "");
    EXPECT_EQ(std::string(devices[0].record.pins[8].abbreviation, 5), "XYZQ ");
}

// Code page 437 text in UTF-8 both ways; a byte order mark is skipped.
TEST(device_list_test, text_is_utf8) {
    const std::vector<listed_device> devices = read_device_list(
        "\xEF\xBB\xBF" + std::string(modem_block) + "note2: Soci\u00E9t\u00E9 \u263A\n", {});
    ASSERT_EQ(devices.size(), 1u);
    ASSERT_EQ(devices[0].problem, "");
    const device_record& record = devices[0].record;
    // Each accented letter is two bytes in UTF-8 but the single byte 0x82 in the record, and the
    // smiling face becomes 0x01. The text thus takes nine bytes, and the tenth shows the blank
    // padding.
    EXPECT_EQ(std::string(record.note2, 10), "Soci\x82t\x82 \x01 ");
    // The writer has to turn 0x01 back into the face instead of writing the raw byte, as control
    // characters in a text are refused by the reader.
    const std::string text = device_list_text({record});
    EXPECT_NE(text.find("\nnote2: Soci\u00E9t\u00E9 \u263A\n"), std::string::npos) << text;
}

// A text read in two pieces, split at every byte (inside a line, a UTF-8
// character, the byte order mark, a CR LF), gives the devices and lines
// that it gives whole.
TEST(device_list_test, a_text_read_in_pieces_split_anywhere) {
    // Lines in the whole text: the comment is 1, the modem's block with its note2 is 2 to 12,
    // Broken starts at 14 with the bad key on 15, and Last starts at 17. Only the last part keeps
    // bare line feeds, so both kinds of line end are read in one text.
    const std::string text = testing::crlf("\xEF\xBB\xBF# top\n" + std::string(modem_block) +
                                           "note2: Soci\u00E9t\u00E9\n\ncompany: Broken\ncolour: red\n") +
                             "\ncompany: Last\nproduct: P";  // no line end at the end
    // The bound is inclusive: split 0 gives an empty first piece and split size() an empty second
    // one, and neither may change the result.
    for (std::size_t split = 0; split <= text.size(); ++split) {
        SCOPED_TRACE(split);
        std::vector<listed_device> devices;
        const device_list_reader::sink take = [&devices](const listed_device& d) { devices.push_back(d); };
        device_list_reader reader({});
        reader.read(std::string_view(text).substr(0, split), take);
        reader.read(std::string_view(text).substr(split), take);
        // The last block has neither a line end nor a blank line after it, so the reader cannot
        // know that it is complete until finish is called. Without this call the third device
        // would not be reported.
        reader.finish(take);
        ASSERT_EQ(devices.size(), 3u);
        EXPECT_EQ(devices[0].line, 2);
        EXPECT_EQ(devices[0].problem, "");
        EXPECT_EQ(std::string(devices[0].record.note2, 8), "Soci\x82t\x82 ");
        EXPECT_EQ(devices[1].problem_text(), "line 15: unknown key");
        EXPECT_EQ(devices[2].problem_text(), "device at line 17: missing key port");
    }
}

TEST(device_list_test, counter_counts_lines_and_blocks_in_pieces_split_anywhere) {
    struct count_case {
        const char* text;
        // True when the text is the start of the whole input, where a byte order mark is skipped.
        // When false the three bytes count as text, which turns "# top" from a comment into a
        // block of its own: two devices instead of one.
        bool from_start;
        int lines;
        std::size_t devices;
    };
    // Only a line feed ends a line, but text after the last one still counts, so " \t" is one line
    // and an empty text has none. In the case with CRs inside a blank line, the CRs count as
    // blanks: three lines, and the middle one parts two blocks.
    const count_case cases[] = {
        {"", true, 0, 0},
        {" \t", true, 1, 0},
        {"\xEF\xBB\xBF# top\n\ncompany: a\n", true, 3, 1},  // a mark, then a comment
        {"\xEF\xBB\xBF\n\ncompany: a\n", true, 3, 1},       // a mark alone is a blank line
        {"\xEF\xBB\xBF# top\n\ncompany: a\n", false, 3, 2},  // no mark but at the start
        {"\xEF\xBB\n\ncompany: a\n", true, 3, 2},             // part of a mark is text
        {"a: b\n \t\r \r\nc: d", true, 3, 2},                // blanks and CRs end a block
        {"a: b\n\n\r# c\n", true, 3, 2},                     // a CR before # is text
        {"a: b\n  # c\n\t#\nd: e\r\n", true, 4, 1},           // comments do not end a block
    };
    for (const count_case& c : cases) {
        const std::string_view text = c.text;
        for (std::size_t split = 0; split <= text.size(); ++split) {
            SCOPED_TRACE(::testing::Message() << '"' << c.text << "\" split at " << split);
            // The counter remembers where it is in a line between two reads, so each split starts
            // with a new one.
            device_list_counter counter(c.from_start);
            counter.read(text.substr(0, split));
            counter.read(text.substr(split));
            // Text after the last line feed, such as "c: d", is settled only here, so the totals
            // are read afterwards.
            counter.finish();
            EXPECT_EQ(counter.lines(), c.lines);
            EXPECT_EQ(counter.devices(), c.devices);
        }
    }
}

// A record exactly as the entry form may store it, with the modem's wiring.
device_record modem_record() {
    const std::vector<listed_device> devices = read_device_list(modem_block, {});
    // at() throws when nothing was read, so the calling test fails instead of using a record that
    // is not there.
    return devices.at(0).record;
}

// Every record the entry form can store comes back byte for byte.
TEST(device_list_test, records_of_the_form_come_back_byte_for_byte) {
    // The writer quotes a value that would otherwise be read back differently: one with a leading
    // blank, an empty one, or one with quotes at both ends. The reader takes off just the outer
    // pair and nothing is escaped, so ""Fast"" gives back "Fast", while 5" drive needs no quoting.
    // In a pin line a bare - stands for an empty abbreviation, so a real dash is quoted, and a
    // blank direction is left out.
    const struct {
        const char* what;
        void (*change)(device_record&);
        const char* line;  // a line the text must hold
    } cases[] = {
        {"leading blanks", [](device_record& r) { testing::set_field(r.company, "  Acme"); },
         "company: \"  Acme\"\n"},
        {"empty company and product",
         [](device_record& r) {
             testing::set_field(r.company, "");
             testing::set_field(r.product, "");
         },
         "company: \"\"\nproduct: \"\"\n"},
        {"quotes at both ends", [](device_record& r) { testing::set_field(r.note1, "\"Fast\""); },
         "note1: \"\"Fast\"\"\n"},
        {"a quote at one end", [](device_record& r) { testing::set_field(r.note1, "5\" drive"); },
         "note1: 5\" drive\n"},
        {"a blank inside an abbreviation", [](device_record& r) { testing::set_pin(r, 9, "R D", ' '); },
         "pin 9: \"R D\"\n"},
        {"a leading blank in an abbreviation",
         [](device_record& r) { testing::set_pin(r, 10, " TD", 'N'); }, "pin 10: \" TD\" N\n"},
        {"four bytes with blanks inside",
         [](device_record& r) { testing::set_pin(r, 11, "A  B", 'N'); }, "pin 11: \"A  B\" N\n"},
        {"an abbreviation that is a dash",
         [](device_record& r) { testing::set_pin(r, 12, "-", 'N'); }, "pin 12: \"-\" N\n"},
        {"an abbreviation that starts with a quote",
         [](device_record& r) { testing::set_pin(r, 13, "\"X", ' '); }, "pin 13: \"\"X\"\n"},
        {"a direction without an abbreviation",
         [](device_record& r) { testing::set_pin(r, 14, "", 'N'); }, "pin 14: - N\n"},
        {"one-byte abbreviation", [](device_record& r) { testing::set_pin(r, 15, "X", 'N'); },
         "pin 15: X N\n"},
        {"the upper half and control pictures",
         [](device_record& r) { testing::set_field(r.note2, "\x82\xB3\xFF\x01\x1F\x7F"); },
         "note2: \u00E9\u2502\u00A0\u263A\u25BC\u2302\n"},
        {"a blank flow field with a leading blank",
         [](device_record& r) { testing::set_field(r.flow_control, " 20"); }, "flow: \" 20\"\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        device_record record = modem_record();
        c.change(record);
        // An unchanged modem follows the changed record, which shows that the odd values of the
        // first block do not spill into the next one.
        const std::string text = device_list_text({record, modem_record()});
        EXPECT_NE(text.find(c.line), std::string::npos) << text;
        const std::vector<listed_device> back = read_device_list(text, {});
        ASSERT_EQ(back.size(), 2u);
        EXPECT_EQ(back[0].problem, "");
        EXPECT_EQ(back[0].line, 1);
        // Comparing the whole struct takes in the padding and the line end as well as the text, so
        // a field that came back shifted or padded differently would fail even if it read the
        // same.
        EXPECT_EQ(std::memcmp(&back[0].record, &record, sizeof record), 0) << text;
    }
}

// The committed database.dat is what its source gives, and the starter set
// reaches every configuration code.
TEST(device_list_test, shipped_database_is_fresh_and_complete) {
    const std::vector<device_record> records = testing::starter_devices();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(testing::read_file(testing::data_path("database.dat")), encode_device_list(records))
        << "data/database.dat is stale: run build/tools/make_database data/devices.txt "
           "data/database.dat";
    std::set<std::string> codes;
    // Repeated codes fold together in the set, so its size is the number of different codes and
    // not of devices.
    for (const device_record& record : records) codes.insert(std::string(record.pin_config, 3));
    EXPECT_EQ(codes.size(), 31u);
    EXPECT_GE(records.size(), 60u);
}

std::string trimmed(const char* field, std::size_t width) {
    std::string text(field, width);
    // For an all-blank field the search gives npos, and npos + 1 wraps to 0, so the result is
    // empty. For "TD  " the last non-blank is at index 1, which keeps two characters.
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

// The wired pins of a record as "pin abbreviation direction", pin 1 first.
std::string wiring(const device_record& record) {
    std::string text;
    for (int pin = 1; pin <= pin_count; ++pin) {
        const pin_entry& entry = record.pins[pin - 1];
        std::string abbreviation = trimmed(entry.abbreviation, 4);
        // A pin without an abbreviation counts as not wired here, even if it has a direction.
        if (abbreviation.empty()) continue;
        if (!text.empty()) text += ", ";
        // Pin 2 with "TD  " and F becomes "2 TD F".
        text += std::to_string(pin) + " " + abbreviation + " " + entry.direction;
    }
    return text;
}

// The textbook ports among the starter devices, wired as the real ports are:
// the cable design is judged on pairs of them.
TEST(device_list_test, shipped_database_holds_the_textbook_ports) {
    // What is expected of one device, found by its product name. An empty flow or xon means that
    // the field is blank in the record, and this is checked like any other value.
    struct port {
        const char* product;
        const char* pins;
        const char* flow;
        const char* xon;
    };
    const port ports[] = {
        {"PC-compatible, DB25 serial",
         "1 PG N, 2 TD F, 3 RD T, 4 RTS F, 5 CTS T, 6 DSR T, 7 SG N, 8 DCD T, 20 DTR F, 22 RI T", "",
         ""},
        {"PC DE-9 port with DB25 adapter",
         "2 TD F, 3 RD T, 4 RTS F, 5 CTS T, 6 DSR T, 7 SG N, 8 DCD T, 20 DTR F, 22 RI T", "", ""},
        {"1200 bit/s dial-up modem",
         "1 PG N, 2 TD T, 3 RD F, 4 RTS T, 5 CTS F, 6 DSR F, 7 SG N, 8 DCD F, 20 DTR T, 22 RI F", "",
         "NO"},
        {"Terminal multiplexer line",
         "1 PG N, 2 TD T, 3 RD F, 4 RTS T, 5 CTS F, 6 DSR F, 7 SG N, 8 DCD F, 20 DTR T", "", "YES"},
        {"Impact printer, busy on RTS", "1 PG N, 2 TD F, 3 RD T, 4 RTS F, 6 DSR T, 7 SG N, 20 DTR F",
         "4", "NO"},
        {"Serial dot-matrix, busy on 11",
         "1 PG N, 2 TD F, 3 RD T, 4 RTS F, 6 DSR T, 7 SG N, 11 PB F, 20 DTR F", "11", "NO"},
        {"Letter-quality daisywheel",
         "1 PG N, 2 TD F, 3 RD T, 4 RTS F, 5 CTS T, 6 DSR T, 7 SG N, 8 DCD T, 19 SRTS F, 20 DTR F",
         "19", "NO"},
        {"24-pin dot-matrix, serial", "1 PG N, 2 TD F, 3 RD T, 4 RTS F, 6 DSR T, 7 SG N, 20 DTR F",
         "20", "YES"},
        {"Serial ink-jet printer", "2 TD F, 3 RD T, 7 SG N, 20 DTR F", "", "YES"},
        {"ASCII terminal, full handshake",
         "1 PG N, 2 TD F, 3 RD T, 4 RTS F, 5 CTS T, 6 DSR T, 7 SG N, 8 DCD T, 20 DTR F", "", "YES"},
    };
    const std::vector<device_record> records = testing::starter_devices();
    ASSERT_FALSE(records.empty());
    for (const port& expected : ports) {
        const device_record* found = nullptr;
        // The search does not stop at a match, so of two records with the same product the later
        // one would be checked. The pointer stays good because records is const and outlives it.
        for (const device_record& record : records)
            if (trimmed(record.product, 50) == expected.product) found = &record;
        ASSERT_NE(found, nullptr) << expected.product;
        // The wiring is compared as one string, so an extra pin fails just as a missing one does.
        EXPECT_EQ(wiring(*found), expected.pins) << expected.product;
        EXPECT_EQ(trimmed(found->flow_control, 10), expected.flow) << expected.product;
        EXPECT_EQ(trimmed(found->xon, 3), expected.xon) << expected.product;
    }
}

}  // namespace
}  // namespace harnex
