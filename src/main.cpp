// Harnex: tells how to wire an RS-232 cable between two devices.
#include "screen/console.h"
#include "screen/terminal.h"
#include "shell/startup.h"

int main() {
    harnex::console_backend& terminal = harnex::terminal_start();
    harnex::con_set_backend(&terminal);
    int status = harnex::run_program();
    terminal.shutdown();
    return status;
}
