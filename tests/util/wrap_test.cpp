#include "util/wrap.h"

#include <gtest/gtest.h>

namespace harnex {
namespace {

TEST(wrap_words, fills_lines_up_to_the_width) {
    const struct {
        const char* text;
        std::size_t width;
        std::vector<std::string> lines;
    } cases[] = {
        {"", 10, {}},
        {"one two three", 7, {"one two", "three"}},
        {"one two three", 13, {"one two three"}},
        {"a  b", 10, {"a b"}},                                // runs of blanks are one break
        {"tiny enormousword x", 5, {"tiny", "enormousword", "x"}},  // a long word alone
    };
    for (const auto& c : cases) EXPECT_EQ(wrap_words(c.text, c.width), c.lines) << c.text;
}

}  // namespace
}  // namespace harnex
