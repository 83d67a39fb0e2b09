#include "domain/device_list.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "support/shipped_data.h"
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
    result<std::vector<device_record>> built = build_device_list(testing::crlf(text));
    ASSERT_TRUE(built) << built.error();
    const std::vector<device_record> records = std::move(*built);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(std::string(records[0].company, 4), "Able");
    const device_record& modem = records[1];
    EXPECT_EQ(std::string(modem.pin_config, 3), "C12");
    EXPECT_EQ(modem.config_end, '\0');
    EXPECT_EQ(std::string(modem.pins[1].abbreviation, 5), "TD  T");
    EXPECT_EQ(modem.pins[1].zero, '\0');
    EXPECT_EQ(std::string(modem.pins[0].abbreviation, 5), "     ");
    EXPECT_EQ(std::string(modem.note1, 14), "Keeps its Case");
    EXPECT_EQ(std::string(modem.line_end, 2), "\r\n");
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
         "device at line 1: wiring fits no pin configuration code"},
        {"company: a\nproduct: b\nport: c\ntype: C\nexpect: none\n",
         "device at line 1: wiring fits no pin configuration code and has no data pin"},
        {"company: a\ncompany: b\n", "line 2: key given twice"},
        {"company: a\npin 26: TD F\n", "line 2: pin number out of range"},
        {"company: a\npin 2: XYZQ F\n", "line 2: unknown abbreviation"},
        {"company: a\npin 2: TD X\n", "line 2: direction must be T, F or N"},
        {"company: 0123456789012345678901234567890\n", "line 1: value too long"},  // 31 characters
        {"colour: red\n", "line 1: unknown key"},
        {"# comment\nno colon here\n", "line 2: expected \"key: value\""},
    };
    for (const case_t& c : cases) {
        const result<std::vector<device_record>> records = build_device_list(c.text);
        EXPECT_FALSE(records) << c.text;
        EXPECT_EQ(records.error(), c.error) << c.text;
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
    for (const device_record& record : records) codes.insert(std::string(record.pin_config, 3));
    EXPECT_EQ(codes.size(), 31u);
    EXPECT_GE(records.size(), 60u);
}

std::string trimmed(const char* field, std::size_t width) {
    std::string text(field, width);
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

// The wired pins of a record as "pin abbreviation direction", pin 1 first.
std::string wiring(const device_record& record) {
    std::string text;
    for (int pin = 1; pin <= pin_count; ++pin) {
        const pin_entry& entry = record.pins[pin - 1];
        std::string abbreviation = trimmed(entry.abbreviation, 4);
        if (abbreviation.empty()) continue;
        if (!text.empty()) text += ", ";
        text += std::to_string(pin) + " " + abbreviation + " " + entry.direction;
    }
    return text;
}

// The textbook ports among the starter devices, wired as the real ports are:
// the cable design is judged on pairs of them.
TEST(device_list_test, shipped_database_holds_the_textbook_ports) {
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
        for (const device_record& record : records)
            if (trimmed(record.product, 50) == expected.product) found = &record;
        ASSERT_NE(found, nullptr) << expected.product;
        EXPECT_EQ(wiring(*found), expected.pins) << expected.product;
        EXPECT_EQ(trimmed(found->flow_control, 10), expected.flow) << expected.product;
        EXPECT_EQ(trimmed(found->xon, 3), expected.xon) << expected.product;
    }
}

}  // namespace
}  // namespace harnex
