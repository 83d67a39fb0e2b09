// harnex-cli's arguments and the table of its subcommands.
#include "cli/cli.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>

#include "cli/command_line.h"
#include "cli/commands.h"

namespace harnex {
namespace {

struct subcommand {
    std::string_view name;
    std::string_view usage;  // what follows the program's name and --home
    std::string_view description;
    int (*run)(const command_line& line, std::ostream& out, std::ostream& err);
};

constexpr std::array subcommands{
    subcommand{"list", "list [--database FILE]",
               "Prints N, company, product, port and code of every device, tab-separated.",
               list_command},
    subcommand{"cable", "cable [--database FILE] [--nets | --wireviz] [--de9 left|right|both] FIRST SECOND",
               "Prints the cable between two devices, each a record number or a text found in\n"
               "one device's company, product or port: the page the design screen prints, its\n"
               "nets for scripts, or a WireViz harness; --de9 gives those sides DE-9 pins.",
               cable_command},
    subcommand{"export", "export [--database FILE]",
               "Prints every device as UTF-8 text, in the format of devices.txt.", export_command},
    subcommand{"import", "import [--database FILE] [--replace] [--uncoded] [--keep-going] TEXTFILE",
               "Adds the devices of such a text in one change, all or none; --keep-going\n"
               "stores the good ones when some are refused. A device without an expect line\n"
               "gets the code its wiring classifies as. Prints one line for each device.",
               import_command},
    subcommand{"delete", "delete [--database FILE] DEVICE",
               "Removes one device: a record number, as list numbers it, or a text found in\n"
               "exactly one device's company, product or port.",
               delete_command},
};

constexpr std::string_view program_prefix = "harnex-cli [--home DIR] ";

#ifndef HARNEX_VERSION
#error "the build gives the project's version as HARNEX_VERSION"
#endif
constexpr std::string_view version_line = "harnex-cli " HARNEX_VERSION "\n";

void write_usage_line(const subcommand& command, bool first, std::ostream& to) {
    to << (first ? "usage: " : "       ") << program_prefix << command.usage << '\n';
}

void write_usage(std::ostream& to) {
    for (const subcommand& command : subcommands)
        write_usage_line(command, &command == &subcommands.front(), to);
}

void write_help(std::ostream& out) {
    write_usage(out);
    out << "       harnex-cli --version\n"
           "\nThe database is database.dat in the current folder, in DIR, or FILE.\n";
    for (const subcommand& command : subcommands) {
        out << '\n' << command.name << ":\n  ";
        for (const char c : command.description) out << c << (c == '\n' ? "  " : "");
        out << '\n';
    }
    out << "\nExit status: 0 done, 1 no cable or a device refused, 2 bad arguments or a\n"
           "missing or damaged database or output, 3 the database could not be changed.\n";
}

const subcommand* find_subcommand(std::string_view name) {
    for (const subcommand& command : subcommands)
        if (command.name == name) return &command;
    return nullptr;
}

// A word that starts with a dash and is not a negative number.
bool is_option(const std::string& word) {
    return word.size() > 1 && word[0] == '-' && word.find_first_not_of("0123456789", 1) != std::string::npos;
}

std::optional<command_line> parse(const std::vector<std::string>& arguments, std::ostream& err) {
    command_line line;
    bool version = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& word = arguments[i];
        if (word == "--home" || word == "--database") {
            if (i + 1 == arguments.size()) {
                err << "harnex-cli: " << word << " needs a folder or file name\n";
                return std::nullopt;
            }
            (word == "--home" ? line.home : line.database) = arguments[++i];
        } else if (word == "--de9") {
            if (i + 1 == arguments.size()) {
                err << "harnex-cli: --de9 needs left, right or both\n";
                return std::nullopt;
            }
            line.de9 = arguments[++i];
        } else if (word == "--nets") {
            line.nets = true;
        } else if (word == "--wireviz") {
            line.wireviz = true;
        } else if (word == "--replace") {
            line.replace = true;
        } else if (word == "--uncoded") {
            line.uncoded = true;
        } else if (word == "--keep-going") {
            line.keep_going = true;
        } else if (word == "--help" || word == "-h") {
            line.help = true;
        } else if (word == "--version") {
            version = true;
        } else if (is_option(word)) {
            err << "harnex-cli: unknown option " << word << '\n';
            write_usage(err);
            return std::nullopt;
        } else {
            line.words.push_back(word);
        }
    }
    if (version && !line.help) line.words.assign({"--version"});
    if (line.nets && line.wireviz && !line.help) {
        err << "harnex-cli: --nets and --wireviz exclude each other\n";
        return std::nullopt;
    }
    return line;
}

// The subcommand the first word names, or none, said with the usage.
const subcommand* named_subcommand(const command_line& line, std::ostream& err) {
    const subcommand* command = find_subcommand(line.words.front());
    if (!command) {
        err << "harnex-cli: unknown command " << line.words.front() << '\n';
        write_usage(err);
    }
    return command;
}

// The subcommand's own usage and description, or everything's.
int help(const command_line& line, std::ostream& out, std::ostream& err) {
    if (line.words.empty()) {
        write_help(out);
        return cli_done;
    }
    const subcommand* command = named_subcommand(line, err);
    if (!command) return cli_usage_error;
    write_usage_line(*command, true, out);
    out << '\n' << command->description << '\n';
    return cli_done;
}

int run_command(const command_line& line, std::ostream& out, std::ostream& err) {
    if (line.help) return help(line, out, err);
    if (line.words.size() == 1 && line.words.front() == "--version") {
        out << version_line;
        return cli_done;
    }
    if (line.words.empty()) {
        write_usage(err);
        return cli_usage_error;
    }
    const subcommand* command = named_subcommand(line, err);
    if (!command) return cli_usage_error;
    return command->run(line, out, err);
}

}  // namespace

std::string database_path(const command_line& line) {
    if (!line.database.empty()) return line.database;
    return line.home.empty() ? "database.dat" : line.home + "/database.dat";
}

int usage_error(const command_line& line, const std::string& text, std::ostream& err) {
    err << "harnex-cli: " << text << '\n';
    const subcommand* command = line.words.empty() ? nullptr : find_subcommand(line.words.front());
    if (command)
        write_usage_line(*command, true, err);
    else
        write_usage(err);
    return cli_usage_error;
}

int run_cli(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
            const std::function<int()>& close_output) {
    const std::optional<command_line> line = parse(arguments, err);
    if (!line) return cli_usage_error;
    int status = run_command(*line, out, err);
    out.flush();
    int error = out ? 0 : (errno != 0 ? errno : EIO);
    if (error == 0 && close_output) error = close_output();
    if (error != 0) {
        err << "harnex-cli: cannot write the output: " << std::strerror(error)
            << (line->database_changed ? "; the change itself was stored" : "") << '\n';
        status = cli_usage_error;
    }
    return status;
}

}  // namespace harnex
