#include "domain/classifier.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>

namespace harnex {
namespace {

// A blank record with the given pins set, written as "2F 3T 20N 5t", and the
// FLOW CTRL field (at most 10 characters, blank-padded).
device_record make_record(const std::string& pins, const std::string& flow = "") {
    device_record r = blank_record();
    std::istringstream in(pins);
    std::string item;
    while (in >> item) r.pins[std::stoi(item) - 1].direction = item.back();
    std::memcpy(r.flow_control, flow.data(), flow.size());
    return r;
}

struct classifier_case {
    const char* pins;
    const char* flow;
    const char* expected;
};

void expect_cases(const char* (*classify)(const device_record&),
                  std::initializer_list<classifier_case> cases) {
    for (const classifier_case& c : cases)
        EXPECT_STREQ(classify(make_record(c.pins, c.flow)), c.expected)
            << "pins \"" << c.pins << "\" flow \"" << c.flow << '"';
}

TEST(classifier_test, every_computer_code) {
    expect_cases(classify_computer_config, {
        {"1T 2T 3F 4F 6T 7F 8T", "", "C16"},
        {"2F 3T 4F 20T", "", "C04"},
        {"2F 4F 20F", "", "C08"},
        {"2F 4F 20F 5T 8T", "", "C11"},
        {"2F 4F 20F 5T 6T 8T", "", "C01"},
        {"3T 4F", "", "C05"},
        {"2F 3T 20F 5T", "", "C07"},
        {"2T 3F 8T 4T", "", "C03"},
        {"2T 20T", "", "C12"},
        {"2T 20T 11T 5F", "", "C02"},
        {"2T 20T 19T 5F", "", "C09"},
        {"3F 20T 6F", "", "C14"},
        {"2T 8F", "", "C10"},
        {"2T 5T", "", "C13"},
        {"3F", "", "C06"},
        {"2T 5T 8T", "", "C15"},
    });
}

TEST(classifier_test, every_peripheral_code) {
    expect_cases(classify_peripheral_config, {
        {"2F 20F 19F 6T", "19", "P13"},
        {"2F 20F 19F 5T 6T", "19", "P01"},
        {"2F 20F 11F", "11", "P07"},
        {"2F 20F 11F 4F 6N", "11", "P04"},
        {"2F 20F 11F 4F 6T", "11", "P05"},
        {"2F 20F 4F", "4", "P09"},
        {"2F 20F", "20", "P11"},
        {"2F 20F 4F", "20", "P08"},
        {"2F 20F 4F 19F", "20", "P03"},
        {"3T 20F 4F", "", "P10"},
        {"2F 20F 4T", "19", "P06"},
        {"2F 20F 4F 5T 6T 8T 25F", "25", "P15"},
        {"2F 4F 5T", "", "P02"},
        {"2F 4F 5T 20T", "4", "P12"},
        {"2T 8F", "", "P14"},
    });
}

TEST(classifier_test, computer_edge_cases) {
    expect_cases(classify_computer_config, {
        {"", "", "call"},                              // neither group
        {"2F 3F 4F 20T", "", "C04"},                   // 2F 3F is group A
        {"1T 2T 3F 4F 6T 7F 8T 20T 11T", "", "C16"},   // C16's pins win over the groups
        {"2F 4F 20F 5N 8N", "", "C11"},                // N is not blank
        {"2t 3f", "", "call"},                         // lower case is neither T nor F
        {"2F 4f 20F", "", "call"},
        {"2T 20T 4T", "", "call"},                     // DTR in, RTS in, nothing else
        {"2T 20T 4T 11T", "", "C02"},
        {"2T 20T 4T 19T", "", "C09"},
        {"2T 20T 4T 5N", "", "C14"},
        {"2T 4T", "", "call"},                         // group B, RTS in without DTR
        {"2T 5T 8N", "", "call"},                      // group B, no code fits
        {"2F 4N 20F", "", "call"},                     // group A, no code fits
    });
    // FLOW CTRL does not matter on the computer side.
    EXPECT_STREQ(classify_computer_config(make_record("2F 4F 20F", "19")), "C08");
}

TEST(classifier_test, peripheral_edge_cases) {
    expect_cases(classify_peripheral_config, {
        {"", "", "call"},
        {"2F 3F 20F 4F", "", "P10"},                   // 2F 3F is group A
        {"2F 20F 19F", "19", "call"},                  // 5, 6 and 8 blank
        {"2F 20F 19F 6T", "   19", "P13"},             // leading blanks
        {"2F 20F 19F 6T", "\t19", "P13"},              // and tabs
        {"2F 20F 19F 6T", "19 PIN", "P13"},            // digits up to the first other
        {"2F 20F 19F 6T", "+19", "P13"},
        {"2F 20F 19F 6T", "PIN 19", "P06"},            // a letter first gives 0
        {"2F 20F 19T", "19", "P06"},                   // a flow rule that fails falls through
        {"2F 20F 11F 5T 6T 8T", "11", "P07"},          // pin 4 blank first
        {"2F 20F 4F 11N", "20", "P03"},                // 11 N is not blank
        {"2F 20F 4F", "-4", "call"},
        {"2F 4F 5T", "", "P02"},
        {"2F 4F 5T", "4", "P12"},
        {"2F 4F 5T", "20", "call"},
        {"2F 20N 4F 5T", "", "P02"},                   // pin 20 not F
        {"2T 8F 20N", "", "call"},
        {"2T 8F 4F", "", "call"},
        {"2F 20f 4F", "", "call"},                     // lower case f: pin 20 not F
        {"2F 20F 4F 5T 6T 8T 25F", "25X", "P15"},
    });
}

TEST(classifier_test, flow_control_field_is_read_by_its_width) {
    device_record r = make_record("", "1234567890");
    r.xon[0] = '5';  // the next field must not be read as more digits
    EXPECT_EQ(flow_control_pin(r), static_cast<short>(1234567890));
    EXPECT_EQ(flow_control_pin(make_record("", "")), 0);
    EXPECT_EQ(flow_control_pin(make_record("", "  -12abc")), -12);
}

// Computers and modems take the computer-side classifier, printers and
// terminals the peripheral-side one.
TEST(classifier_test, the_type_letter_picks_the_classifier) {
    const device_record record = make_record("2T 8F");
    for (char type : {'C', 'M'}) EXPECT_STREQ(classify_for_type(type, record), "C10") << type;
    for (char type : {'P', 'T'}) EXPECT_STREQ(classify_for_type(type, record), "P14") << type;
}

}  // namespace
}  // namespace harnex
