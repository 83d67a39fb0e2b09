#include "fuzz_support.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "screen/console.h"
#include "screen/windows.h"

namespace harnex::fuzz {

headless_console& fresh_console() {
    static headless_console console;
    static bool entered = [] {
        std::string folder = "/tmp/harnex-fuzz-XXXXXX";
        if (mkdtemp(folder.data()) == nullptr || chdir(folder.c_str()) != 0) std::abort();
        return true;
    }();
    (void)entered;
    while (console.poll_key() != 0) {
    }
    con_set_backend(&console);
    win_init();
    return console;
}

void write_file(const char* name, std::string_view bytes) {
    std::FILE* file = std::fopen(name, "wb");
    if (file == nullptr) std::abort();
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

void push_key_bytes(headless_console& console, const std::uint8_t* data, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i)
        if (data[i] != 0) console.push_keys({data[i]});
}

}  // namespace harnex::fuzz
