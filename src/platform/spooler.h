// The system's default print queue: the spooler command (lp, or lpr where
// only that exists) started directly in a process group of its own, the
// text on its standard input, its own output discarded and its error
// messages kept to tell why a job was not taken. Also the text a page is
// printed as.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "util/result.h"

namespace harnex {

// How long a spooler may take to accept a job before it is stopped.
inline constexpr std::chrono::milliseconds spooler_time_limit{10'000};

class print_spooler {
public:
    explicit print_spooler(std::chrono::milliseconds limit = spooler_time_limit);
    ~print_spooler() { static_cast<void>(finish()); }
    print_spooler(const print_spooler&) = delete;
    print_spooler& operator=(const print_spooler&) = delete;

    // Writes all of the text, or as much as the spooler reads before it
    // goes away, which finish() then reports.
    void write(std::string_view text);

    // Ends the input, which lets the spooler take the job, and waits for it
    // to end: the command that took the job ("lp" or "lpr"), or why the job
    // was not taken, such as the spooler's own message. A spooler still
    // running after the time limit is stopped, its job not taken: its
    // process group gets SIGTERM and, a second later, SIGKILL (a process
    // that left the group with setsid is beyond reach). Once finished, the
    // same answer again.
    result<std::string> finish();

private:
    void start();
    void close_input();
    void read_messages();
    result<std::string> outcome_of(int status) const;
    void wait_for_child();

    std::chrono::milliseconds limit_;
    std::string command_;   // the command started
    std::string failure_;   // why no job could be started or written
    std::string messages_;  // what the spooler wrote on its standard error
    int input_ = -1;
    int errors_ = -1;
    pid_t child_ = -1;
    bool finished_ = false;
    result<std::string> outcome_{error_text{""}};
};

// Stops the spooler still running, if any, as the time limit does: for
// the end of the program by a signal, from its handler (it makes only
// async-signal-safe calls, and may take a second).
void stop_spooler_at_end();

// The text as one print job: the command that took it, or why not.
result<std::string> print_text(std::string_view text,
                               std::chrono::milliseconds limit = spooler_time_limit);

}  // namespace harnex
