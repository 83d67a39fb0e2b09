// The system's default print queue: the spooler command (lp, or lpr where
// only that exists) started directly, the text on its standard input and
// its own output discarded. When neither can be started there is simply no
// paper copy.
#pragma once

#include <sys/types.h>

#include <string_view>

namespace harnex {

class print_spooler {
public:
    print_spooler() { start(); }
    ~print_spooler() { close(); }
    print_spooler(const print_spooler&) = delete;
    print_spooler& operator=(const print_spooler&) = delete;

    // Writes all of the text; a spooler that has gone away is no failure.
    void write(std::string_view text);

    // Ends the input, which lets the spooler take the job, and reaps it.
    // A spooler that does not end within a few seconds is left alone.
    void close();

private:
    void start();
    void close_input();

    int input_ = -1;
    pid_t child_ = -1;
};

}  // namespace harnex
