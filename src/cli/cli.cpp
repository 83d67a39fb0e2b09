// harnex-cli's arguments and the table of its subcommands.
#include "cli/cli.h"

#include <array>
#include <optional>
#include <string_view>

#include "cli/command_line.h"
#include "cli/commands.h"

namespace harnex {
namespace {

struct subcommand {
    std::string_view name;
    std::string_view usage;  // what follows the program's name and --home
    int (*run)(const command_line& line, std::ostream& out, std::ostream& err);
};

constexpr std::array subcommands{
    subcommand{"list", "list [--database FILE]", list_command},
    subcommand{"cable",
               "cable [--database FILE] [--nets | --wireviz] [--de9 left|right|both] FIRST SECOND",
               cable_command},
    subcommand{"export", "export [--database FILE]", export_command},
    subcommand{"import", "import [--database FILE] [--replace] [--uncoded] TEXTFILE",
               import_command},
    subcommand{"delete", "delete [--database FILE] N", delete_command},
};

constexpr std::string_view program_prefix = "harnex-cli [--home DIR] ";

void write_usage_line(const subcommand& command, bool first, std::ostream& err) {
    err << (first ? "usage: " : "       ") << program_prefix << command.usage << '\n';
}

void write_usage(std::ostream& err) {
    for (const subcommand& command : subcommands)
        write_usage_line(command, &command == &subcommands.front(), err);
}

const subcommand* find_subcommand(std::string_view name) {
    for (const subcommand& command : subcommands)
        if (command.name == name) return &command;
    return nullptr;
}

std::optional<command_line> parse(const std::vector<std::string>& arguments, std::ostream& err) {
    command_line line;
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
        } else if (word.size() > 1 && word[0] == '-' && word.find_first_not_of("0123456789", 1) != std::string::npos) {
            err << "harnex-cli: unknown option " << word << '\n';
            write_usage(err);
            return std::nullopt;
        } else {
            line.words.push_back(word);
        }
    }
    if (line.nets && line.wireviz) {
        err << "harnex-cli: --nets and --wireviz exclude each other\n";
        return std::nullopt;
    }
    return line;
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

int run_cli(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    const std::optional<command_line> line = parse(arguments, err);
    if (!line) return cli_usage_error;
    if (line->words.empty()) {
        write_usage(err);
        return cli_usage_error;
    }
    const subcommand* command = find_subcommand(line->words.front());
    if (!command) {
        err << "harnex-cli: unknown command " << line->words.front() << '\n';
        write_usage(err);
        return cli_usage_error;
    }
    return command->run(*line, out, err);
}

}  // namespace harnex
