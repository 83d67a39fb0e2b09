// The text file display on arbitrary bytes, on the whole screen and in a
// small window, where lines wrap and the window scrolls.
#include "fuzz_support.h"
#include "console/windows.h"
#include "text/text_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace harnex;
    fuzz::fresh_console();
    fuzz::write_file("fuzz.hlp", fuzz::as_text(data, size));
    fuzz::check(show_text_file("fuzz.hlp", main_window, 0) == 1, "an existing file is shown");
    int window = win_open(3, 40, 6, 60, border_single);
    show_text_file("fuzz.hlp", window, 5);
    win_close(window);
    return 0;
}
