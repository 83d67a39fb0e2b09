/*
 * Checks the way from the text form of the device list to database records. build_device_list
 * parses blocks of "name: value" lines into sorted records, or returns false and fills an error
 * text; encode_device_list turns the records into the bytes of database.dat. The tests cover a
 * good list, refused blocks, and the shipped text and database, which must agree byte for byte.
 */
#include "devices/device_list.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "support/test_support.h"

namespace harnex {
namespace {

constexpr const char* modem_block =
    "company: acme\nproduct: Line modem\nport: Line\ntype: M\nexpect: C12\n"
    "pin 2: td t\npin 3: RD F\npin 7: SG N\npin 20: DTR T\nnote1: Keeps its Case\n";

TEST(device_list_test, builds_and_sorts_records) {
    std::string text = std::string("# comment\n\n") + modem_block +
                       "\ncompany: Able\nproduct: P\nport: X\ntype: P\nexpect: P14\n"
                       "pin 2: RD T\npin 3: TD F\npin 8: DCD F\nflow: 20\n";
    std::vector<device_record> records;
    std::string error;
    ASSERT_TRUE(build_device_list(testing::crlf(text), records, error)) << error;
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(std::string(records[0].company, 4), "Able");
    // The modem block stands first in the text but sorts after Able.
    const device_record& modem = records[1];
    EXPECT_EQ(std::string(modem.pin_config, 3), "C12");
    EXPECT_EQ(modem.config_end, '\0');
    // Pin n is stored at index n - 1. Five characters from the 4-byte abbreviation take in the
    // direction behind it, so "td t" reads as TD, two blanks and T.
    EXPECT_EQ(std::string(modem.pins[1].abbreviation, 5), "TD  T");
    EXPECT_EQ(modem.pins[1].zero, '\0');
    EXPECT_EQ(std::string(modem.pins[0].abbreviation, 5), "     ");
    EXPECT_EQ(std::string(modem.note1, 14), "Keeps its Case");
    EXPECT_EQ(std::string(modem.line_end, 2), "\r\n");
    EXPECT_EQ(encode_device_list(records).size(), 2 * record_size);
}

TEST(device_list_test, rejects_bad_blocks) {
    // The expect line states the code that the builder must arrive at itself; a block without it,
    // or with a different code, is refused.
    const char* bad[] = {
        "company: a\nproduct: b\nport: c\ntype: C\n",                          // no expect
        "company: a\nproduct: b\nport: c\ntype: M\nexpect: C01\npin 2: TD T\n",  // wrong code
        "company: a\ncompany: b\n",                                            // twice
        "company: a\npin 26: TD F\n",
        "company: a\npin 2: XYZQ F\n",
        "company: a\npin 2: TD X\n",
        "company: 0123456789012345678901234567890\n",  // 31 characters
        "colour: red\n",
        "no colon here\n",
    };
    for (const char* text : bad) {
        std::vector<device_record> records;
        std::string error;
        EXPECT_FALSE(build_device_list(text, records, error)) << text;
        EXPECT_FALSE(error.empty());
    }
}

// The committed database.dat is what its source gives, and the starter set
// reaches every configuration code.
TEST(device_list_test, shipped_database_is_fresh_and_complete) {
    std::vector<device_record> records;
    std::string error;
    ASSERT_TRUE(build_device_list(testing::read_file(testing::data_path("devices.txt")), records,
                                  error))
        << error;
    EXPECT_EQ(testing::read_file(testing::data_path("database.dat")), encode_device_list(records))
        << "data/database.dat is stale: run build/tools/make_database data/devices.txt "
           "data/database.dat";
    std::set<std::string> codes;
    // The set counts distinct codes: another device with a known code changes nothing, while
    // dropping the last device with some code fails the check.
    for (const device_record& record : records) codes.insert(std::string(record.pin_config, 3));
    EXPECT_EQ(codes.size(), 31u);
}

}  // namespace
}  // namespace harnex
