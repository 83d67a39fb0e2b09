/*
 * Checks the two tables that give a diagram number for a pair of device codes. Some tests look at
 * the tables as they stand: which numbers occur, where 0 marks a pair without a cable, and which
 * codes agree. The last one parses the published tables into a map, reads the list of mends, and
 * demands that each entry equal its published value or its listed mend. Changing a table entry
 * therefore also means changing hookup_mends.txt.
 */
#include "domain/hookup_tables.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/test_support.h"

namespace harnex {
namespace {

// A template because the row lengths differ: 15 peripheral columns in one table, 16 computer
// columns in the other.
template <typename Table>
std::set<int> numbers_used(const Table& table) {
    std::set<int> used;
    for (const auto& row : table)
        for (diagram_number n : row) used.insert(n);
    return used;
}

std::set<int> range(int first, int last) {
    std::set<int> numbers;
    for (int n = first; n <= last; ++n) numbers.insert(n);
    return numbers;
}

std::set<int> join(std::initializer_list<std::set<int>> parts) {
    std::set<int> all;
    for (const std::set<int>& part : parts) all.insert(part.begin(), part.end());
    return all;
}

// Codes are given by their numbers, as in "C04" = 4.
int cp(int computer, int peripheral) { return hookup_table_cp[computer - 1][peripheral - 1]; }
// Codes must run from 1 to the table's size, as nothing here checks them; the subtraction turns
// C01 into index 0.
int cc(int first, int second) { return hookup_table_cc[first - 1][second - 1]; }

TEST(hookup_tables_test, numbers_used_by_each_table) {
    // The sets are exact, so a number that drops out of a table fails just as a new one does.
    EXPECT_EQ(numbers_used(hookup_table_cp), join({range(1, 41), {44}, range(50, 55), {73}}));
    EXPECT_EQ(numbers_used(hookup_table_cc), join({{0, 2, 3, 5, 7, 8, 9, 12, 14, 15, 17, 18, 20},
                                                   range(22, 25),
                                                   range(27, 31),
                                                   {33, 34},
                                                   range(38, 40),
                                                   range(42, 49),
                                                   range(56, 72)}));
    std::set<int> both = join({numbers_used(hookup_table_cp), numbers_used(hookup_table_cc)});
    // 0 is no diagram, so it goes before the comparison. The union must then run from 1 to
    // diagram_count without a gap, and a diagram that no pair uses would fail here.
    both.erase(0);
    EXPECT_EQ(both, range(1, diagram_count));
}

TEST(hookup_tables_test, zero_only_where_no_cable_can_work) {
    std::set<std::pair<int, int>> zeros;
    for (int row = 1; row <= computer_codes; ++row)
        for (int column = 1; column <= computer_codes; ++column)
            if (cc(row, column) == 0) zeros.insert({row, column});
    // The pairs mirror each other, as 6, 12 and 12, 6 do. The published table gives 47 for C12
    // with C12, so that zero passes the last test only if it is listed as a mend.
    const std::set<std::pair<int, int>> expected{{6, 12},  {6, 13}, {12, 6},  {12, 12},
                                                 {12, 13}, {13, 6}, {13, 12}, {13, 13}};
    EXPECT_EQ(zeros, expected);
    EXPECT_EQ(numbers_used(hookup_table_cp).count(0), 0U);
}

// C04 and C05 part only towards P14 and P15, where the C04 entries are mended.
TEST(hookup_tables_test, codes_that_share_their_diagrams) {
    for (int column = 1; column <= 13; ++column) EXPECT_EQ(cp(4, column), cp(5, column)) << column;
    // The columns P04 and P05 agree for every computer, with no exception like the one for the
    // rows.
    for (int row = 1; row <= computer_codes; ++row) EXPECT_EQ(cp(row, 4), cp(row, 5)) << row;
}

// The tables as first published, row by row.
constexpr const char* published_cp = R"(
     P01 P02 P03 P04 P05 P06 P07 P08 P09 P10 P11 P12 P13 P14 P15
C01   1   2   3   4   4   5   6   5   7   8   5   7   1   9  10
C02  11  12  12  13  13  12  13  12  14  12  12  14  11  15  16
C03  13  12  17  13  13  17  13  17  12  12  17  12  13  15  16
C04  19  18  20  21  21  20  21  20  18  18  22  18  19   9  10
C05  19  18  20  21  21  20  21  20  18  18  22  18  19   9  10
C06  23  12  23  23  23  12  23  12  23  23  23  24  23  38  23
C07  26  18  27  21  21  22  21  22   7  25   8  18   1   9  10
C08   1   7   8   4   4   3   6  22   7  22   8  18  19   9  10
C09  12  28  29  12  12  29  12  29  28  12  29  28  12  15  29
C10  30  30  30  30  30  12  12  12  30  30  12  30  30  15  30
C11   1  18   3   4   4   5   6   5   7   8   5   7   1   9  10
C12  24  24  31  32  32  12  32  12  33  31  12  33  24   9  34
C13  24  24  31  32  32  31  35  31  33  34  31  33  24  15  36
C14  24  34  12  37  37  73  37  73  14  30  12  14  11  38  34
C15  24  24  31  32  32  31  35  31  33  31  39  33  24  40  41
C16  50  51  52  53  53  52  53  52  51  52  52  51  50  54  55
)";
constexpr const char* published_cc = R"(
     C01 C02 C03 C04 C05 C06 C07 C08 C09 C10 C11 C12 C13 C14 C15 C16
C01   8  12   9   7   7  23   5   5  12   9   8  47  45  12  48  65
C02  12   8  43  31  14  15  17  12   3  15  12  43  43  43  15  66
C03  31   5   2  12  12  44  17  17  20  43  12   5  43  46  45  67
C04  18  31  12  18  18  31  22  20  17   9  18  31  31  17  30  68
C05  18  17  12  18  18  31  22  20  17   9  18  31  48  17  48  68
C06  23  43  44  24  24  45  23  12  40  38  23   0   0  40  43  69
C07  25  30  24  18  18  12   8  22  17  12  25  12  33  17  23  65
C08  22  12  24  18  18  12   8  22  12  12  22  12  33  12  23  65
C09  12   3  46  28  28  15  29  29  42  15  12  43  43   3  44  66
C10  30  43  43  30  30  45  12  12   3  15  30  45  45   3  49  70
C11   8  12  17   7   7   9   5   5  12  12   8  31  48  12  48  65
C12  31  43  27  33  33   0  12  12  43   9  31  47   0  43  43  69
C13  34  40  43  33  33   0  31  31  43  15  34   0   0  43  43  69
C14  12  43  46  14  14  15  12  12  12  38  30  43  43  49  49  71
C15  31  25  45  33  33  43  39  31  40  40  31  43  43  49  49  72
C16  56  57  58  59  59  60  56  56  57  61  56  60  60  62  63  64
)";

struct table_key {
    std::string row, column;  // "C04", "P14"
    // Orders keys by row and then column, as std::map needs. The column's letter keeps the tables
    // apart: C04 P14 and C04 C14 are different keys, so both tables fit in one map.
    auto operator<=>(const table_key&) const = default;
};

// Every entry of a published table by its codes.
std::map<table_key, int> read_published(const char* text) {
    std::map<table_key, int> entries;
    std::istringstream lines(text);
    // The raw string opens with a newline, so the first line read is empty and the loop goes on to
    // the header.
    std::string line, header;
    while (header.empty() && std::getline(lines, line)) header = line;
    std::vector<std::string> columns;
    std::istringstream header_words(header);
    for (std::string code; header_words >> code;) columns.push_back(code);
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string row;
        if (!(words >> row)) continue;
        for (const std::string& column : columns) {
            // A row with too few numbers leaves -1 in its last columns, which is no diagram number
            // and fails the comparison.
            int diagram = -1;
            words >> diagram;
            entries[{row, column}] = diagram;
        }
    }
    return entries;
}

// "G17" as 17, "none" as 0; -1 for anything else.
int diagram_of(const std::string& word) {
    if (word == "none") return 0;
    // The cast keeps isdigit defined for negative char values. After these checks stoi is given
    // two digits and cannot throw.
    if (word.size() != 3 || word[0] != 'G' || !std::isdigit(static_cast<unsigned char>(word[1])) ||
        !std::isdigit(static_cast<unsigned char>(word[2])))
        return -1;
    const int number = std::stoi(word.substr(1));
    // G00 gives -1 here, so a result of 0 comes from "none" alone.
    return number >= 1 && number <= diagram_count ? number : -1;
}

// One listed change: the published number and the one that replaces it, with 0 for no cable.
struct mend {
    int printed, mended;
};

// The lines of hookup_mends.txt, checked as they are read.
std::map<table_key, mend> read_mends() {
    std::map<table_key, mend> mends;
    std::istringstream lines(testing::read_file(std::string(HARNEX_SOURCE_DIR) +
                                                "/tests/domain/hookup_mends.txt"));
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] == '#') continue;
        SCOPED_TRACE(line);
        std::istringstream words(line);
        std::string row, column, printed, mended, dashes, reason;
        // A line has the shape C12 C12 G47 none -- reason. The checks below are EXPECT because
        // ASSERT cannot be used in a function that returns a value; reading goes on after a bad
        // line.
        words >> row >> column >> printed >> mended >> dashes;
        std::getline(words, reason);
        EXPECT_EQ(dashes, "--");
        // getline keeps the space after the dashes, so a length of 1 still means no reason.
        EXPECT_GT(reason.size(), 1U) << "a mend without its reason";
        const mend entry{diagram_of(printed), diagram_of(mended)};
        EXPECT_NE(entry.printed, -1);
        EXPECT_NE(entry.mended, -1);
        EXPECT_NE(entry.printed, entry.mended);
        EXPECT_TRUE(mends.insert({{row, column}, entry}).second) << "listed twice";
    }
    return mends;
}

int table_entry(const table_key& key) {
    const int row = std::stoi(key.row.substr(1));
    const int column = std::stoi(key.column.substr(1));
    return key.column[0] == 'P' ? cp(row, column) : cc(row, column);
}

// Each entry is the published one unless hookup_mends.txt lists it, with
// the published value it replaces and its reason.
TEST(hookup_tables_test, published_tables_but_for_the_listed_mends) {
    std::map<table_key, int> published = read_published(published_cp);
    published.merge(read_published(published_cc));
    // A row or column code printed twice would share its keys and leave the map short of 16 times
    // 31, or 496, entries.
    ASSERT_EQ(published.size(),
              static_cast<std::size_t>(computer_codes * (peripheral_codes + computer_codes)));
    const std::map<table_key, mend> mends = read_mends();
    for (const auto& [key, entry] : mends) {
        SCOPED_TRACE(key.row + " " + key.column);
        // This has to be fatal: published[key] would insert a missing key, and table_entry could
        // index outside the tables with an unknown code.
        ASSERT_TRUE(published.count(key)) << "no such entry";
        EXPECT_EQ(entry.printed, published[key]);
        EXPECT_EQ(table_entry(key), entry.mended);
    }
    for (const auto& [key, diagram] : published) {
        // Mended entries were compared with their new value above.
        if (mends.count(key)) continue;
        EXPECT_EQ(table_entry(key), diagram)
            << key.row << " " << key.column << " differs and is not listed as mended";
    }
}

}  // namespace
}  // namespace harnex
