// harnex-cli's arguments and the table of its subcommands.
#include "cli/cli.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>

#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/import.h"
#include "cli/loopback_command.h"

namespace harnex {
namespace {

// The options of the subcommands, each a bit of the set a subcommand's row
// lists.
enum option_bit : unsigned {
    // One bit per option, so that a subcommand's row can join those it accepts with | and the
    // parser can test one with &.
    takes_database = 1u << 0,
    takes_nets = 1u << 1,
    takes_wireviz = 1u << 2,
    takes_de9 = 1u << 3,
    takes_replace = 1u << 4,
    takes_uncoded = 1u << 5,
    takes_keep_going = 1u << 6,
    takes_left = 1u << 7,
    takes_right = 1u << 8,
    takes_kind = 1u << 9,
};

// An option: its bit, and where the command line keeps it, a value
// (with what it is, for a message) or a flag.
struct option_spec {
    std::string_view name;
    option_bit bit;
    // A row sets either value or flag. The parser tests value first and otherwise writes through
    // flag, so a row with neither would use a null member pointer.
    std::string command_line::*value = nullptr;
    std::string_view value_is = "";
    bool command_line::*flag = nullptr;
};

// A new option needs a row here, a bit of its own, a field in command_line, and that bit in the
// row of each subcommand that accepts it.
constexpr std::array options{
    option_spec{"--database", takes_database, &command_line::database, "a file name"},
    option_spec{"--nets", takes_nets, nullptr, "", &command_line::nets},
    option_spec{"--wireviz", takes_wireviz, nullptr, "", &command_line::wireviz},
    option_spec{"--de9", takes_de9, &command_line::de9, "left, right or both"},
    option_spec{"--replace", takes_replace, nullptr, "", &command_line::replace},
    option_spec{"--uncoded", takes_uncoded, nullptr, "", &command_line::uncoded},
    option_spec{"--keep-going", takes_keep_going, nullptr, "", &command_line::keep_going},
    option_spec{"--left", takes_left, &command_line::left_end, "db25, de9, rj45 or roll"},
    option_spec{"--right", takes_right, &command_line::right_end, "db25, de9, rj45 or roll"},
    option_spec{"--kind", takes_kind, &command_line::kind, "db25, de9, rj45 or roll"},
};

// One row drives parsing, help and dispatch alike: the name is matched, options limits what is
// accepted, and run does the work.
struct subcommand {
    std::string_view name;
    std::string_view usage;  // what follows the program's name and --home
    std::string_view description;
    unsigned options;  // the option bits it takes
    // Called with the subcommand's own name as words[0], so its operands start at words[1].
    command_result (*run)(const command_line& line, std::ostream& out, std::ostream& err);
};

// The order here is the order of the usage lines and of the help text.
constexpr std::array subcommands{
    subcommand{"list", "list [--database FILE]",
               "Prints N, company, product, port and code of every device, tab-separated.",
               takes_database, list_command},
    subcommand{"cable",
               "cable [--database FILE] [--nets | --wireviz] [--de9 left|right|both] [--left KIND]"
               " [--right KIND] FIRST SECOND",
               "Prints the cable between two devices, each a record number or a text found in\n"
               "one device's company, product or port: the page the design screen prints, its\n"
               "nets for scripts, or a WireViz harness; --de9 gives those sides DE-9 pins,\n"
               "--left and --right that end a KIND: db25, de9, rj45 (EIA-561) or roll (the\n"
               "rolled console scheme).",
               takes_database | takes_nets | takes_wireviz | takes_de9 | takes_left | takes_right,
               cable_command},
    subcommand{"loopback", "loopback [--database FILE] [--nets | --kind KIND] DEVICE",
               "Prints the loopback plug for one device, a record number or a text found in\n"
               "one device's company, product or port: the page its screen prints, in the\n"
               "pins of a KIND of connector (db25, de9, rj45 or roll), or its nets for\n"
               "scripts.",
               takes_database | takes_nets | takes_kind, loopback_command},
    subcommand{"export", "export [--database FILE]",
               "Prints every device as UTF-8 text, in the format of devices.txt.", takes_database,
               export_command},
    subcommand{"import", "import [--database FILE] [--replace] [--uncoded] [--keep-going] TEXTFILE",
               "Adds the devices of such a text in one change, all or none; --keep-going\n"
               "stores the good ones when some are refused. A device without an expect line\n"
               "gets the code its wiring classifies as. Prints one line for each device.",
               takes_database | takes_replace | takes_uncoded | takes_keep_going, import_command},
    subcommand{"delete", "delete [--database FILE] DEVICE",
               "Removes one device: a record number, as list numbers it, or a text found in\n"
               "exactly one device's company, product or port.",
               takes_database, delete_command},
};

// Ends in a space because the usage text is appended to it directly.
constexpr std::string_view program_prefix = "harnex-cli [--home DIR] ";

#ifndef HARNEX_VERSION
#error "the build gives the project's version as HARNEX_VERSION"
#endif
// HARNEX_VERSION has to be a string literal, since it is joined to its neighbours at compile time.
constexpr std::string_view version_line = "harnex-cli " HARNEX_VERSION "\n";

void write_usage_line(const subcommand& command, bool first, std::ostream& to) {
    // The seven spaces are as wide as "usage: ", so the program names line up below each other.
    to << (first ? "usage: " : "       ") << program_prefix << command.usage << '\n';
}

void write_usage(std::ostream& to) {
    // The loop must bind by reference: the first row is recognised by its address, which a copy
    // would not share.
    for (const subcommand& command : subcommands)
        write_usage_line(command, &command == &subcommands.front(), to);
}

void write_help(std::ostream& out) {
    write_usage(out);
    out << "       harnex-cli --version\n"
           "\nThe database is database.dat in the current folder, in DIR, or FILE.\n";
    for (const subcommand& command : subcommands) {
        out << '\n' << command.name << ":\n  ";
        // Two spaces follow each newline inside a description, so its later lines keep the indent
        // that the first one got above.
        for (const char c : command.description) out << c << (c == '\n' ? "  " : "");
        out << '\n';
    }
    out << "\nExit status: 0 done, 1 no cable, no plug or a device refused, 2 bad arguments\n"
           "or a missing or damaged database or output, 3 the database could not be\n"
           "changed.\n";
}

const subcommand* find_subcommand(std::string_view name) {
    // Names match exactly, case included. The pointer leads into the constant table, so it stays
    // valid for the whole run.
    for (const subcommand& command : subcommands)
        if (command.name == name) return &command;
    return nullptr;
}

const option_spec* find_option(std::string_view name) {
    // The whole word is compared, so "--database=FILE" is not found; a value has to be the next
    // argument.
    for (const option_spec& option : options)
        if (option.name == name) return &option;
    return nullptr;
}

// A word that starts with a dash and is not a negative number.
bool is_option(const std::string& word) {
    // "--nets" and "-x" count as options, because a character other than a digit follows the first
    // dash. "-5" and a lone "-" are plain words, which leaves a subcommand free to answer a
    // negative number with its own message.
    return word.size() > 1 && word[0] == '-' && word.find_first_not_of("0123456789", 1) != std::string::npos;
}

bool is_help(const std::string& word) { return word == "--help" || word == "-h"; }

// What the arguments ask for: the program's help or version, a
// subcommand's help, or a subcommand to run with its command line.
struct parsed_arguments {
    bool help = false;
    bool version = false;
    // Stays null when no subcommand was named; run_parsed then has only the program's help,
    // version or usage to give.
    const subcommand* command = nullptr;
    command_line line;
};

// One line naming what is wrong, and the status of bad arguments.
std::nullopt_t refuse(const std::string& text, std::ostream& err) {
    err << "harnex-cli: " << text << '\n';
    // nullopt_t converts to the parsers' empty optional, so they can refuse in a single return
    // statement; run_cli turns the empty result into status 2.
    return std::nullopt;
}

// The subcommand's options and words, from `next` on.
std::optional<parsed_arguments> parse_subcommand(const std::vector<std::string>& arguments, std::size_t next,
                                                 parsed_arguments parsed, std::ostream& err) {
    // The caller has already set the command, so the pointer is not null here.
    const subcommand& command = *parsed.command;
    command_line& line = parsed.line;
    // usage_error looks the subcommand up again by this first word, and the commands count it when
    // they check how many words they got.
    line.words.emplace_back(command.name);
    // Options and words may come in any order; only the words keep their relative order.
    for (std::size_t i = next; i < arguments.size(); ++i) {
        const std::string& word = arguments[i];
        if (is_help(word)) {
            // The loop goes on after a help option, so "list --help --nets" is still refused for
            // --nets.
            parsed.help = true;
        } else if (word == "--home" || word == "--version") {
            return refuse(word + " goes before the subcommand", err);
        } else if (!is_option(word)) {
            line.words.push_back(word);
        } else if (const option_spec* option = find_option(word); option == nullptr) {
            err << "harnex-cli: unknown option " << word << '\n';
            write_usage_line(command, true, err);
            return std::nullopt;
        } else if ((command.options & option->bit) == 0) {
            // Tested before any value is read, so an option of another subcommand is refused by
            // name, even if its value is missing too.
            return refuse(std::string(command.name) + " does not take " + word, err);
        } else if (option->value != nullptr) {
            // The next argument is taken whatever it looks like: "--database --nets" names a file
            // called "--nets". When an option is repeated, the last value wins.
            if (i + 1 == arguments.size()) return refuse(word + " needs " + std::string(option->value_is), err);
            line.*(option->value) = arguments[++i];
        } else {
            line.*(option->flag) = true;
        }
    }
    return parsed;
}

// The program's own options, then the subcommand's name and what follows
// it.
std::optional<parsed_arguments> parse(const std::vector<std::string>& arguments, std::ostream& err) {
    parsed_arguments parsed;
    std::size_t i = 0;
    // Stops at the first word that is not an option. That word is taken as the subcommand's name,
    // even when it is a negative number.
    for (; i < arguments.size() && is_option(arguments[i]); ++i) {
        const std::string& word = arguments[i];
        if (is_help(word)) {
            parsed.help = true;
        } else if (word == "--version") {
            parsed.version = true;
        } else if (word == "--home") {
            if (i + 1 == arguments.size()) return refuse("--home needs a folder name", err);
            parsed.line.home = arguments[++i];
        } else if (find_option(word) != nullptr) {
            // A known option in the wrong place gets this hint instead of being called unknown.
            return refuse(word + " goes after the subcommand", err);
        } else {
            err << "harnex-cli: unknown option " << word << '\n';
            write_usage(err);
            return std::nullopt;
        }
    }
    // Not an error yet: --help and --version are complete without a subcommand, and run_parsed
    // answers a bare call with the usage.
    if (i == arguments.size()) return parsed;
    // "--version list" is refused, but "--help --version list" goes on and prints the help of
    // list, since help outranks version.
    if (parsed.version && !parsed.help) return refuse("--version takes nothing after it", err);
    parsed.command = find_subcommand(arguments[i]);
    if (parsed.command == nullptr) {
        err << "harnex-cli: unknown command " << arguments[i] << '\n';
        write_usage(err);
        return std::nullopt;
    }
    // Parsing resumes just past the name, and the --home and help already recorded travel along in
    // parsed.
    return parse_subcommand(arguments, i + 1, std::move(parsed), err);
}

// The subcommand's own usage and description.
void write_subcommand_help(const subcommand& command, std::ostream& out) {
    write_usage_line(command, true, out);
    out << '\n' << command.description << '\n';
}

command_result run_parsed(const parsed_arguments& parsed, std::ostream& out, std::ostream& err) {
    // Help is tested first, so it wins over version and over running the subcommand, whose
    // operands are then not checked.
    if (parsed.help) {
        if (parsed.command != nullptr)
            write_subcommand_help(*parsed.command, out);
        else
            write_help(out);
        return {cli_done};
    }
    if (parsed.version) {
        out << version_line;
        return {cli_done};
    }
    if (parsed.command == nullptr) {
        // The usage goes to err here, unlike requested help, so a script reading the output gets
        // nothing from a bare call.
        write_usage(err);
        return {cli_usage_error};
    }
    return parsed.command->run(parsed.line, out, err);
}

}  // namespace

std::string database_path(const command_line& line) {
    // An explicit file is not joined to the home folder: with --home /d and --database x.dat the
    // path is x.dat, while --home /d alone gives /d/database.dat.
    if (!line.database.empty()) return line.database;
    return line.home.empty() ? "database.dat" : line.home + "/database.dat";
}

int usage_error(const command_line& line, const std::string& text, std::ostream& err) {
    err << "harnex-cli: " << text << '\n';
    // Without words there is no subcommand to look up, and the usage of all of them is written
    // instead.
    const subcommand* command = line.words.empty() ? nullptr : find_subcommand(line.words.front());
    if (command)
        write_usage_line(*command, true, err);
    else
        write_usage(err);
    return cli_usage_error;
}

int run_cli(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
            const std::function<int()>& close_output) {
    const std::optional<parsed_arguments> parsed = parse(arguments, err);
    // Leaves before any output is written, and close_output is not called on this path.
    if (!parsed) return cli_usage_error;
    const command_result result = run_parsed(*parsed, out, err);
    int status = result.status;
    // Buffered text may fail only when it is flushed, so the stream's state is tested after this.
    out.flush();
    // A stream can fail without setting errno; EIO then stands in, because 0 would read as
    // success.
    int error = out ? 0 : (errno != 0 ? errno : EIO);
    // Closing is tried only after a good flush, so the error reported is the first one met.
    if (error == 0 && close_output) error = close_output();
    if (error != 0) {
        err << "harnex-cli: cannot write the output: " << std::strerror(error)
            << (result.database_changed ? "; the change itself was stored" : "") << '\n';
        // Replaces whatever status the subcommand gave, even when its change was stored; the
        // message above is what tells the two cases apart.
        status = cli_usage_error;
    }
    return status;
}

}  // namespace harnex
