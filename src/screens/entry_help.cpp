// Help topic 1: the entry form's help text, then the list of signal
// abbreviations on the screen and, on request, on paper.
#include "screens/entry_help.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <string_view>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "domain/abbreviations.h"
#include "screens/editor.h"
#include "console/console.h"
#include "console/windows.h"
#include "text/text_file.h"

namespace harnex {
namespace {

// The system's default print queue: the spooler command (lp, or lpr where
// only that exists) started directly, the text on its standard input and
// its own output discarded. When neither can be started there is simply no
// paper copy.
class print_spooler {
public:
    print_spooler() { start(); }
    ~print_spooler() { close(); }
    print_spooler(const print_spooler&) = delete;
    print_spooler& operator=(const print_spooler&) = delete;

    // Writes all of the text; a spooler that has gone away is no failure.
    void write(std::string_view text) {
        if (input_ < 0) return;
        struct sigaction ignore {}, previous {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGPIPE, &ignore, &previous);
        while (!text.empty()) {
            ssize_t written = ::write(input_, text.data(), text.size());
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) {
                close_input();
                break;
            }
            text.remove_prefix(static_cast<std::size_t>(written));
        }
        sigaction(SIGPIPE, &previous, nullptr);
    }

    // Ends the input, which lets the spooler take the job, and reaps it.
    // A spooler that does not end within a few seconds is left alone.
    void close() {
        close_input();
        if (child_ <= 0) return;
        constexpr timespec step{0, 20'000'000};
        for (int waited = 0; waited < 250; ++waited) {
            pid_t done = waitpid(child_, nullptr, WNOHANG);
            if (done != 0 && !(done < 0 && errno == EINTR)) break;
            nanosleep(&step, nullptr);
        }
        child_ = -1;
    }

private:
    void start() {
        int pipe_ends[2];
        if (pipe2(pipe_ends, O_CLOEXEC) != 0) return;

        // The child gets the pipe as stdin, /dev/null as stdout and stderr,
        // no other open file, default signal handling and no blocked signal.
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipe_ends[0], 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        posix_spawn_file_actions_addclosefrom_np(&actions, 3);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t all, none;
        sigfillset(&all);
        sigemptyset(&none);
        posix_spawnattr_setsigdefault(&attributes, &all);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

        for (const char* command : {"lp", "lpr"}) {
            char* arguments[] = {const_cast<char*>(command), nullptr};
            pid_t child;
            if (posix_spawnp(&child, command, &actions, &attributes, arguments, environ) == 0) {
                child_ = child;
                break;
            }
        }
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);

        ::close(pipe_ends[0]);
        if (child_ > 0)
            input_ = pipe_ends[1];
        else
            ::close(pipe_ends[1]);
    }

    void close_input() {
        if (input_ >= 0) ::close(input_);
        input_ = -1;
    }

    int input_ = -1;
    pid_t child_ = -1;
};

bool is_yes(const char* answer) { return answer[0] == 'y' || answer[0] == 'Y'; }

// Lines of the list, the same on the screen and on paper.
void write_pair(int window, print_spooler* printer, const char* abbreviation, const char* name) {
    win_printf(window, "%s  %s\r\n", abbreviation, name);
    if (printer == nullptr) return;
    printer->write(abbreviation);
    printer->write("  ");
    printer->write(name);
    printer->write("\n");
}

void show_abbreviations(int window, print_spooler* printer) {
    int lines = 0;
    for (int i = 0; i + 1 < abbreviation_count; i += 2) {
        if (++lines > 23) {
            win_puts(window, "Press any key for more...");
            con_read_key();
            win_puts(window, "\r\n");
            lines = 0;
        }
        write_pair(window, printer, abbreviation_table[i], abbreviation_table[i + 1]);
    }
    win_puts(window, "NOTE:  The abbreviation is usually made up of\n\r");
    win_puts(window, "the first letter(s) of the signal name.\n\r");
    if (printer != nullptr) {
        printer->write("NOTE:  The abbreviation is usually made up of\n");
        printer->write("the first letter(s) of the signal name.\n");
    }
    win_puts(window, "Press any key to return to the entry form.");
}

}  // namespace

void show_entry_help(int window) {
    show_text_file("new.hlp", window, 0);
    win_puts(window, "Press any key to continue...");
    con_read_key();
    win_puts(window, "\r\n\r\n");
    if (!is_yes(prompt_line(window, "Do you need a list of abbreviations? (y/n) ", 0, 4))) return;

    win_printf(window, "There are %d abbreviations.  ", abbreviation_count / 2);
    if (is_yes(prompt_line(window, "Do you want a paper copy? (y/n) ", 0, 4))) {
        print_spooler printer;
        show_abbreviations(window, &printer);
    } else {
        show_abbreviations(window, nullptr);
    }
    con_read_key();
}

}  // namespace harnex
