// What a subcommand of harnex-cli is given: the program's --home, the
// options of its own that it was given and the words left, the
// subcommand's name first; and what it answers.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace harnex {

struct command_line {
    std::string home;
    std::string database;
    bool nets = false;
    bool wireviz = false;
    std::string de9;  // the sides given DE-9 numbers: left, right or both
    std::string left_end, right_end;  // --left and --right: db25, de9, rj45 or roll
    std::string kind;                 // loopback's --kind, the same names
    bool replace = false;
    bool uncoded = false;
    bool keep_going = false;
    std::vector<std::string> words;
};

// A subcommand's exit status, and whether it stored a change of the
// database, so that a failure to write its output can say that the change
// was made.
struct command_result {
    int status = 0;
    bool database_changed = false;
};

// The database file the options name: --database, else database.dat in
// --home, else in the current folder.
std::string database_path(const command_line& line);

// Writes "harnex-cli: TEXT", the usage line of the named subcommand and
// returns the status of bad arguments.
int usage_error(const command_line& line, const std::string& text, std::ostream& err);

}  // namespace harnex
