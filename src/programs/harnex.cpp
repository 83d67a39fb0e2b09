// Harnex: tells how to wire an RS-232 cable between two devices.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "console/console.h"
#include "platform/signals.h"
#include "platform/terminal.h"
#include "shell/startup.h"

namespace {

constexpr const char* usage =
    "usage: harnex [-h | --help | --version]\n"
    "Starts the full-screen program on the files of the current folder.\n";

bool is_option(const char* argument, const char* option) { return std::strcmp(argument, option) == 0; }

// The options the program answers without starting: -1 when there are no
// arguments and the program is to start, else the exit status.
int answer_options(int argc, char** argv) {
    if (argc == 1) return -1;
    const char* option = argv[1];
    bool help = is_option(option, "-h") || is_option(option, "--help");
    bool version = is_option(option, "--version");
    if (argc > 2 || !(help || version)) {
        std::fprintf(stderr, "harnex: unknown argument '%s'\n%.*s", help || version ? argv[2] : option,
                     static_cast<int>(std::strchr(usage, '\n') - usage + 1), usage);
        return 2;
    }
    std::fputs(help ? usage : "harnex " HARNEX_VERSION "\n", stdout);
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
    std::fprintf(stderr, "harnex: cannot write to standard output: %s\n", std::strerror(errno));
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (int status = answer_options(argc, argv); status >= 0) return status;
    harnex::ignore_file_size_signal();
    try {
        harnex::console_backend& terminal = harnex::terminal_start();
        harnex::con_set_backend(&terminal);
        int status = harnex::run_program();
        terminal.shutdown();
        return status;
    } catch (const harnex::fatal_exit& end) {
        // The program cannot go on: the terminal back, then the message.
        return harnex::con_finish(end);
    }
}
