// Harnex: tells how to wire an RS-232 cable between two devices.
#include <csignal>

#include "console/console.h"
#include "platform/terminal.h"
#include "shell/startup.h"

int main() {
    // A write past the file-size limit then fails with EFBIG, which the
    // database reports, instead of ending the program in the middle of it.
    std::signal(SIGXFSZ, SIG_IGN);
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
