// Every shipped index must be what the index tool makes of its text today.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/test_support.h"
#include "tooling/index_builder.h"

namespace harnex {
namespace {

using testing::data_path;
using testing::read_file;

// hookup.x is generated with hookup.txt and checked by the generator's test.
constexpr const char* indexed_texts[] = {"nullmodm.txt", "blurbs.txt"};

TEST(index_freshness, shipped_indexes_match_their_texts) {
    for (const char* name : indexed_texts) {
        std::filesystem::path text_path = data_path(name);
        std::filesystem::path index_path = text_path;
        index_path.replace_extension(".x");
        if (!std::filesystem::exists(text_path)) {
            EXPECT_FALSE(std::filesystem::exists(index_path)) << index_path << " has no text";
            continue;
        }
        result<std::vector<index_entry>> built = find_sections(read_file(text_path));
        ASSERT_TRUE(built) << name << ": " << built.error();
        const std::vector<index_entry> entries = std::move(*built);
        EXPECT_FALSE(entries.empty()) << name << " marks no sections";
        ASSERT_TRUE(std::filesystem::exists(index_path)) << index_path << " is missing";
        EXPECT_EQ(read_file(index_path), encode_index(entries))
            << index_path << " is stale: rebuild it with tools/make_index " << text_path;
    }
}

}  // namespace
}  // namespace harnex
