/*
 * Gives each fuzz input the same starting state and turns a broken property into a crash. A target
 * calls fresh_console first, because it enters the temporary folder in which write_file's relative
 * names then land. That folder and the console object are made once per process and serve every
 * later input.
 */
#include "fuzz_support.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "console/console.h"
#include "console/windows.h"
#include "shell/help_topics.h"
#include "support/program_state.h"
#include "tooling/whole_files.h"

namespace harnex::fuzz {

namespace {

// mkdtemp replaces the X characters in place, so this must stay writable, and remove_folder then
// sees the real name.
std::string folder = "/tmp/harnex-fuzz-XXXXXX";

void remove_folder() {
    std::error_code ignored;
    // The error_code overload reports failure without throwing; an exception leaving an exit
    // handler would terminate the process.
    std::filesystem::remove_all(folder, ignored);
}

}  // namespace

headless_console& fresh_console() {
    static headless_console console;
    static const bool entered = [] {
        if (mkdtemp(folder.data()) == nullptr || chdir(folder.c_str()) != 0) std::abort();
        std::atexit(remove_folder);
        setenv("PATH", "/nonexistent", 1);
        return true;
    }();
    (void)entered;
    while (console.keys_left() > 0) console.poll_key();
    testing::reset_program_state();
    con_set_backend(&console);
    install_help_topics();
    win_init();
    return console;
}

void write_file(const char* name, std::string_view bytes) {
    // A new file rather than a truncated one: the file system flushes a
    // truncated file on close, which would slow every run down.
    unlink(name);
    if (!write_whole_file(name, bytes)) std::abort();
}

std::string_view as_text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

void push_key_bytes(headless_console& console, const std::uint8_t* data, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i)
        if (data[i] != 0) console.push_keys({data[i]});
}

void check(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

}  // namespace harnex::fuzz
