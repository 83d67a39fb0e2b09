// Harnex: tells how to wire an RS-232 cable between two devices.
#include "console/console.h"
#include "platform/signals.h"
#include "platform/terminal.h"
#include "shell/startup.h"

int main() {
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
