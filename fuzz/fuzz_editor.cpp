// The field editor and the prompted answer on arbitrary keys, in a window
// placed by the input, with a buffer of exactly the size the editor is given.
//
// Input: maximum length, help topic and bounds, four bytes placing the
// window, the buffer's first text up to a zero byte, then the keys.
#include <algorithm>
#include <cstring>
#include <memory>

#include "screens/editor.h"
#include "fuzz_support.h"
#include "console/console.h"
#include "console/windows.h"

namespace {

bool finishing_key(int key) {
    for (int finishing : {harnex::key_ctrl_c, harnex::key_line_feed, harnex::key_enter,
                          harnex::key_esc, harnex::key_up, harnex::key_down,
                          harnex::key_ctrl_right, harnex::key_ctrl_left})
        if (key == finishing) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace harnex;
    if (size < 7) return 0;
    headless_console& console = fuzz::fresh_console();
    const int max_length = data[0] % 80;
    help_topic = data[1] % 3;  // none, the entry help, a help file
    const int min_answer = data[2] % 8;
    const int max_answer = data[2] / 8 % 32;
    // A bordered window anywhere on the screen, at least one cell inside.
    const int top = 1 + data[3] % 23;
    const int left = 1 + data[4] % 78;
    const int bottom = top + data[5] % (24 - top);
    const int right = left + data[6] % (79 - left);
    const int window = win_open(top, left, bottom, right, border_single);
    data += 7;
    size -= 7;

    auto buffer = std::make_unique<char[]>(static_cast<std::size_t>(max_length) + 1);
    const std::size_t text_end = strnlen(reinterpret_cast<const char*>(data), size);
    const std::size_t first = std::min(text_end, static_cast<std::size_t>(max_length));
    std::memcpy(buffer.get(), data, first);
    buffer[first] = '\0';
    const std::size_t skipped = std::min(size, text_end + 1);
    fuzz::push_key_bytes(console, data + skipped, size - skipped);

    try {
        edit_field(buffer.get(), max_length, window);
        fuzz::check(std::strlen(buffer.get()) <= static_cast<std::size_t>(max_length),
                    "the edited text fits its field");
        fuzz::check(finishing_key(last_key), "the edit ended on a finishing key");
        const char* answer = prompt_line(window, "Answer? ", min_answer, max_answer);
        const std::size_t length = std::strlen(answer);
        fuzz::check(answer == answer_buffer && length >= static_cast<std::size_t>(min_answer) &&
                        length <= static_cast<std::size_t>(max_answer),
                    "the answer is within its bounds");
        // Everything the editor and its help wrote stays inside the window.
        // (Keys running out leave the help's window open: no check then.)
        const auto cells = con_screen_memory();
        for (int row = 0; row < screen_rows; ++row)
            for (int column = 0; column < screen_columns; ++column)
                if (row < top - 1 || row > bottom + 1 || column < left - 1 || column > right + 1)
                    fuzz::check(cells[static_cast<std::size_t>(row * screen_columns + column)] ==
                                    blank_cell,
                                "the screen outside the window is untouched");
    } catch (const keys_exhausted&) {
    }
    return 0;
}
