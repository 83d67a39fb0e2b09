// harnex-cli: the command-line companion for scripts.
//
//   harnex-cli [--home DIR] list [--database FILE]
//   harnex-cli [--home DIR] cable [--database FILE] [--nets | --wireviz]
//                                 [--de9 left|right|both] [--left KIND] [--right KIND]
//                                 FIRST SECOND
//   harnex-cli [--home DIR] loopback [--database FILE] [--nets | --kind KIND] DEVICE
//   harnex-cli [--home DIR] export [--database FILE]
//   harnex-cli [--home DIR] import [--database FILE] [--replace] [--uncoded] [--keep-going] TEXTFILE
//   harnex-cli [--home DIR] delete [--database FILE] DEVICE
//   harnex-cli [SUBCOMMAND] --help,  harnex-cli --version
//
// Each subcommand takes only the options its usage shows; the program's
// own, --home, --help and --version, come before it.
//
// list, cable, loopback and export only read the database; import and delete change
// it as the program does, all or nothing, keeping the file as it was as
// its backup.
//
// Exit status: 0 done (a cable given), 1 the pair cannot be cabled or a
// device of the import was refused, 2 bad arguments, a missing or damaged
// database, or output that could not be written, 3 the database could not
// be changed (it is as it was).
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace harnex {

inline constexpr int cli_done = 0;
inline constexpr int cli_no_cable = 1;
inline constexpr int cli_refused = 1;
inline constexpr int cli_usage_error = 2;
inline constexpr int cli_change_failed = 3;

// Runs the command line. The output is flushed and checked at the end, and
// close_output, when given, closes it and answers 0 or the errno of its
// failure; an output that fails gives one line on err and status 2.
int run_cli(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
            const std::function<int()>& close_output = {});

}  // namespace harnex
