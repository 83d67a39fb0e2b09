// The blurb title reader on arbitrary blurbs.txt bytes, then the blurb menu.
#include <string_view>

#include "fuzz_support.h"
#include "screen/console.h"
#include "shell/blurbs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace harnex;
    headless_console& console = fuzz::fresh_console();
    fuzz::write_file("blurbs.txt", std::string_view(reinterpret_cast<const char*>(data), size));
    if (load_blurbs() == 0) return 0;
    // Pick the last title through the menu, read it, and leave.
    console.push_keys({key_up, key_enter, 'x', key_esc});
    try {
        show_blurbs(0);
        show_blurbs(1);
    } catch (const keys_exhausted&) {
    }
    return 0;
}
