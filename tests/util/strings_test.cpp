/*
 * Pins down the string helpers at their edges: empty text, bytes above 127, fields without a NUL,
 * and a failed allocation. Most tests run a table of inputs and expected results through one
 * helper. The copying tests also check which bytes stay untouched, and the last test runs in a
 * child process because the code it exercises ends the program.
 */
#include "util/strings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "console/memory.h"
#include "support/test_support.h"
#include "console/windows.h"

namespace harnex {
namespace {

TEST(strings_test, upcase_in_place_changes_only_a_to_z) {
    // The last two bytes are above 127, and so negative where char is signed; they must come
    // through unchanged.
    char text[] = "aZ9 .m\xe9\xff";
    upcase_in_place(text);
    EXPECT_STREQ(text, "AZ9 .M\xe9\xff");
}

TEST(strings_test, trim_blanks) {
    struct case_t {
        const char* in;
        const char* out;
    } cases[] = {{"  two words  ", "two words"}, {"", ""}, {"    ", ""},
                 {"\tkeep\t", "\tkeep\t"},       {"plain", "plain"}};
    for (const case_t& c : cases) {
        char buffer[32];
        std::strcpy(buffer, c.in);
        // The result must be the buffer itself, so leading blanks are removed by moving the text
        // to the front. Tabs do not count as blanks.
        EXPECT_EQ(trim_blanks(buffer), buffer);
        EXPECT_STREQ(buffer, c.out) << '"' << c.in << '"';
    }
}

TEST(strings_test, upcase_copy_terminates_only_when_source_ends_first) {
    struct case_t {
        int n;
        // With n = 5 the three letters and a NUL are written and two bytes stay '#'. With n = 3
        // the count runs out first, so no NUL is written.
        const char* written;  // bytes written, '#' untouched
    } cases[] = {{5, "ABC\0##"}, {3, "ABC###"}, {2, "AB####"}, {0, "######"}};
    for (const case_t& c : cases) {
        char buffer[6];
        std::memset(buffer, '#', sizeof buffer);
        upcase_copy(buffer, "abc", c.n);
        // Both strings are built with length 6 because a plain C string comparison would stop at
        // the NUL and miss the bytes after it.
        EXPECT_EQ(std::string(buffer, 6), std::string(c.written, 6)) << c.n;
    }
}

// Record fields have no NUL: the copy must not look past the n-th byte
// (AddressSanitizer reports the over-read).
TEST(strings_test, upcase_copy_reads_no_further_than_n) {
    const char field[3] = {'a', 'b', 'c'};
    char copy[3];
    upcase_copy(copy, field, 3);
    EXPECT_EQ(std::string(copy, 3), "ABC");
}

TEST(strings_test, dup_string_copies_with_its_nul) {
    char* copy = dup_string("");
    EXPECT_STREQ(copy, "");
    char* other = dup_string("abc");
    EXPECT_STREQ(other, "abc");
    // The copies belong to the caller and are released with free, not delete.
    std::free(copy);
    std::free(other);
}

TEST(strings_test, spoken_list_joins_the_last_two_with_and) {
    const struct {
        std::vector<std::string> items;
        const char* spoken;
    } cases[] = {
        {{}, ""},
        {{"5 (CTS)"}, "5 (CTS)"},
        {{"6 (DSR)", "8 (DCD)"}, "6 (DSR) and 8 (DCD)"},
        {{"6 (DSR)", "8 (DCD)", "22 (RI)"}, "6 (DSR), 8 (DCD) and 22 (RI)"},
    };
    for (const auto& c : cases) EXPECT_EQ(spoken_list(c.items), c.spoken);
}

TEST(strings_death_test, failed_allocation_ends_with_status_1) {
    EXPECT_EXIT(testing::run_as_main([] {
                    // A death test matches its pattern against standard error, so standard output
                    // is pointed there for the message to be seen.
                    dup2(STDERR_FILENO, STDOUT_FILENO);  // the message goes to standard output
                    // Half the range of size_t is more than an allocator can supply, so the
                    // request fails on any machine.
                    alloc_or_exit(static_cast<std::size_t>(-1) / 2);
                }),
        ::testing::ExitedWithCode(1), "memory allocation error\n\n$");
}

}  // namespace
}  // namespace harnex
