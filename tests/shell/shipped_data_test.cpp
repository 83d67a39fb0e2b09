// The files the program ships: present, fitting their windows, and
// consistent with what the program asks of them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "domain/abbreviations.h"
#include "storage/database.h"
#include "domain/classifier.h"
#include "screens/form.h"
#include "support/test_support.h"
#include "text/sections.h"

namespace harnex {
namespace {

using testing::data_path;
using testing::read_file;

// The text lines of a file as a text-mode read gives them.
std::vector<std::string> text_lines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// Nothing is paged: a text must fit its 25-row, 80-column window whole
// (a line of 80 would wrap and leave an empty line below it).
void expect_fits_window(const std::vector<std::string>& lines, const std::string& what) {
    EXPECT_LE(lines.size(), 24u) << what;
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_LE(lines[i].size(), 79u) << what << " line " << i + 1;
}

constexpr const char* plain_texts[] = {
    "select.hlp", "design.hlp",  "nullmodm.hlp", "rs232.hlp",  "centron.hlp",  "ibmpara.hlp",
    "mod2db25.hlp", "product.hlp", "new.hlp",   "rs232.txt",  "centron.txt",  "ibmpara.txt",
    "mod2db25.txt", "form.ent",
};

TEST(shipped_data_test, plain_texts_are_present_with_crlf_and_fit) {
    for (const char* name : plain_texts) {
        std::string bytes = read_file(data_path(name));
        ASSERT_FALSE(bytes.empty()) << name << " is missing or empty";
        EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n") << name;
        EXPECT_EQ(bytes.find('\0'), std::string::npos) << name;
        std::size_t bare_line_feeds = 0;
        for (std::size_t i = 0; i < bytes.size(); ++i)
            if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) ++bare_line_feeds;
        EXPECT_EQ(bare_line_feeds, 0u) << name;
        expect_fits_window(text_lines(bytes), name);
    }
}

std::vector<std::string> section_lines;
void collect_line(const char* line) { section_lines.emplace_back(line, std::strlen(line) - 2); }

class shipped_sections_test : public testing::console_test {
protected:
    // The lines of a section as the program's reader hands them over; empty
    // when the key is missing. The files are read by their bare names, as the
    // program reads them: the reader takes the index name from the text name
    // up to its first ".", which a dot in the source folder's path would cut.
    bool read_section(const std::string& text, const std::string& key) {
        testing::copy_data_file(text);
        testing::copy_data_file(text.substr(0, text.find('.')) + ".x");
        section_lines.clear();
        return show_section(text.c_str(), key.c_str(), collect_line) == 1;
    }
};

std::string numbered(const char* prefix, int n) {
    char key[20];
    std::snprintf(key, sizeof key, "%s%02d", prefix, n);
    return key;
}

TEST_F(shipped_sections_test, null_modem_pages_fit) {
    for (int page = 1; page <= 4; ++page) {
        std::string key = numbered("NM", page);
        ASSERT_TRUE(read_section("nullmodm.txt", key)) << key;
        EXPECT_FALSE(section_lines.empty()) << key;
        expect_fits_window(section_lines, key);
    }
}

TEST_F(shipped_sections_test, blurb_titles_and_sections) {
    std::vector<std::string> lines = text_lines(read_file(data_path("blurbs.txt")));
    std::size_t titles = 0;
    while (titles < lines.size() && !lines[titles].starts_with("..")) ++titles;
    ASSERT_GE(titles, 1u);
    ASSERT_LE(titles, 10u);
    for (std::size_t n = 1; n <= titles; ++n) {
        EXPECT_LE(lines[n - 1].size(), 37u) << "title " << n;
        std::string key = numbered("BLURB", static_cast<int>(n));
        ASSERT_TRUE(read_section("blurbs.txt", key)) << key;
        EXPECT_FALSE(section_lines.empty()) << key;
        expect_fits_window(section_lines, key);
    }
}

TEST_F(shipped_sections_test, every_hookup_diagram_is_present) {
    for (int n = 1; n <= 73; ++n) {
        std::string key = numbered("G", n);
        ASSERT_TRUE(read_section("hookup.txt", key)) << key;
        EXPECT_FALSE(section_lines.empty()) << key;
    }
}

// Every field of the form has blank cells in the background, and a label to
// its left on its row.
TEST(shipped_data_test, form_background_leaves_fields_blank_and_labels_them) {
    std::vector<std::string> rows = text_lines(read_file(data_path("form.ent")));
    rows.resize(25);
    for (std::string& row : rows) row.resize(80, ' ');
    for (int number = 1; number <= form_field_count; ++number) {
        const form_field& field = form_fields[number - 1];
        const std::string& row = rows[field.row - 1];
        int first = field.column - 1;
        EXPECT_EQ(row.substr(first, field.length), std::string(field.length, ' '))
            << "field " << number;
        // The label stands between the previous field on this row and this one.
        int previous_end = 0;
        for (const form_field& other : form_fields)
            if (other.row == field.row && other.column < field.column)
                previous_end = std::max(previous_end, other.column - 1 + other.length);
        std::string before = row.substr(previous_end, first - previous_end);
        EXPECT_NE(before.find_first_not_of(' '), std::string::npos) << "field " << number;
    }
}

TEST(shipped_data_test, starter_database_is_sorted_classified_and_known) {
    std::string bytes = read_file(data_path("database.dat"));
    ASSERT_EQ(bytes.size() % record_size, 0u);
    std::vector<device_record> records(bytes.size() / record_size);
    std::memcpy(records.data(), bytes.data(), bytes.size());
    ASSERT_FALSE(records.empty());
    for (std::size_t i = 0; i < records.size(); ++i) {
        const device_record& record = records[i];
        std::string code(record.pin_config, 3);
        if (i > 0) {
            EXPECT_LE(db_compare_keys(records[i - 1], record), 0) << "record " << i;
        }
        const char* classified = code[0] == 'C' ? classify_computer_config(record)
                                                : classify_peripheral_config(record);
        EXPECT_EQ(code, classified) << "record " << i;
        // A printer's or terminal's busy pin is one of its outputs.
        int flow = flow_control_pin(record);
        if (code[0] == 'P' && flow != 0) {
            ASSERT_TRUE(flow >= 1 && flow <= pin_count) << "record " << i;
            EXPECT_EQ(record.pins[flow - 1].direction, 'F') << "record " << i << " pin " << flow;
        }
        for (const pin_entry& pin : record.pins) {
            char abbreviation[5] = {};
            std::memcpy(abbreviation, pin.abbreviation, 4);
            if (std::strcmp(abbreviation, "    ") != 0) {
                EXPECT_STRNE(abbreviation_name(abbreviation), "") << "record " << i << " " << abbreviation;
            }
        }
    }
}

}  // namespace
}  // namespace harnex
