// The blurb title reader on arbitrary blurbs.txt bytes, then each blurb, the
// blurb menu and a random blurb, through an index built from the same text.
#include <string>
#include <utility>
#include <vector>

#include "fuzz_support.h"
#include "console/console.h"
#include "screens/blurbs.h"
#include "tooling/index_builder.h"
#include "text/sections.h"

namespace {
void ignore_line(const char*) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace harnex;
    headless_console& console = fuzz::fresh_console();
    std::string_view text = fuzz::as_text(data, size);
    fuzz::write_file("blurbs.txt", text);
    // A text whose sections do not index leaves an empty index: no blurb found.
    result<std::vector<index_entry>> found = find_sections(text);
    const std::vector<index_entry> entries = found ? std::move(*found) : std::vector<index_entry>();
    fuzz::write_file("blurbs.x", found ? encode_index(entries) : "");
    // The reader finds every section the index builder took in.
    for (const index_entry& entry : entries)
        fuzz::check(show_section("blurbs.txt", entry.key.c_str(), ignore_line) == 1,
                    "an indexed section is found");

    int count = load_blurbs();
    fuzz::check(count >= 0 && count <= 10, "the number of titles");
    if (count == 0) return 0;
    try {
        for (int n = 1; n <= count; ++n) {
            console.push_keys({'x'});
            show_blurb(n);
        }
        // Down to the last item, the return item, then back up to a title.
        for (int n = 0; n <= count; ++n) console.push_keys({key_down});
        console.push_keys({key_up, key_enter, 'x'});
        show_blurbs(0);
        console.push_keys({'x'});
        show_blurbs(1);
    } catch (const keys_exhausted&) {
        fuzz::check(false, "a blurb waited for more than one key");
    }
    return 0;
}
