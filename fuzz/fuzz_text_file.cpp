// The text file display on arbitrary bytes, in a small window and the whole screen.
#include <string_view>

#include "fuzz_support.h"
#include "screen/windows.h"
#include "text/text_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace harnex;
    fuzz::fresh_console();
    fuzz::write_file("fuzz.hlp", std::string_view(reinterpret_cast<const char*>(data), size));
    show_text_file("fuzz.hlp", main_window, 0);
    int window = win_open(3, 40, 6, 60, border_single);
    show_text_file("fuzz.hlp", window, 5);
    win_close(window);
    return 0;
}
