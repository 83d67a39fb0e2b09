// The index lookup and section reader on arbitrary index and text bytes.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "console/windows.h"
#include "text/sections.h"
#include "util/strings.h"

namespace {

// Every line handed over is at most 83 characters and one "\r\n".
void to_window(const char* line) {
    std::size_t length = std::strlen(line);
    harnex::fuzz::check(length >= 2 && length <= 85, "a section line's length");
    harnex::fuzz::check(std::strcspn(line, "\r\n") == length - 2 &&
                            std::strcmp(line + length - 2, "\r\n") == 0,
                        "a section line's end");
    harnex::win_puts(harnex::main_window, line);
}

// Whether a well-formed entry before the first damaged one holds the key.
bool index_holds(std::string_view index, std::string_view key) {
    while (!index.empty()) {
        std::size_t length = static_cast<unsigned char>(index[0]);
        if (length == 0 || length > 19 || index.size() < 1 + length + 4) return false;
        if (index.substr(1, length) == key) return true;
        index.remove_prefix(1 + length + 4);
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace harnex;
    fuzz::fresh_console();
    // The first byte says how much of the rest is index; the remainder is text.
    std::string_view bytes = fuzz::as_text(data, size);
    std::size_t split = size > 0 ? std::min<std::size_t>(data[0], size - 1) : 0;
    std::string_view index = size > 0 ? bytes.substr(1, split) : bytes;
    std::string_view text = size > 0 ? bytes.substr(1 + split) : bytes;
    fuzz::write_file("fuzz.x", index);
    fuzz::write_file("fuzz.txt", text);
    // Keys of every kind: upper and lower case, empty, the longest, too long.
    for (const char* key :
         {"NM01", "blurb10", "G", "", "ABCDEFGHIJKLMNOPQRS", "ABCDEFGHIJKLMNOPQRST"}) {
        std::string wanted = key;
        upcase_in_place(wanted.data());
        bool expected = wanted.size() <= 19 && index_holds(index, wanted);
        fuzz::check(show_section("fuzz.txt", key, to_window) == (expected ? 1 : 0),
                    "the lookup's answer");
    }
    return 0;
}
