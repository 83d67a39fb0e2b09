// The index lookup and section reader on arbitrary index and text bytes.
#include <string_view>

#include "fuzz_support.h"
#include "screen/windows.h"
#include "text/sections.h"

namespace {
void to_window(const char* line) { harnex::win_puts(harnex::main_window, line); }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace harnex;
    fuzz::fresh_console();
    // The first byte says how much of the rest is index; the remainder is text.
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::size_t split = size > 0 ? std::min<std::size_t>(data[0], size - 1) : 0;
    std::string_view index = size > 0 ? bytes.substr(1, split) : bytes;
    std::string_view text = size > 0 ? bytes.substr(1 + split) : bytes;
    fuzz::write_file("fuzz.x", index);
    fuzz::write_file("fuzz.txt", text);
    for (const char* key : {"G01", "nm02", "BLURB10", "A"}) show_section("fuzz.txt", key, to_window);
    return 0;
}
