// harnex-cli: the command-line companion for scripts.
//
//   harnex-cli [--home DIR] list [--database FILE]
//   harnex-cli [--home DIR] cable [--database FILE] [--nets | --wireviz]
//                                 [--de9 left|right|both] FIRST SECOND
//   harnex-cli [--home DIR] export [--database FILE]
//   harnex-cli [--home DIR] import [--database FILE] [--replace] [--uncoded] TEXTFILE
//   harnex-cli [--home DIR] delete [--database FILE] N
//
// list, cable and export only read the database; import and delete change
// it as the program does, all or nothing, keeping the file as it was as
// its backup.
//
// Exit status: 0 done (a cable given), 1 the pair cannot be cabled or a
// device of the import was refused, 2 bad arguments or a missing or damaged
// database, 3 the database could not be changed (it is as it was).
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace harnex {

inline constexpr int cli_done = 0;
inline constexpr int cli_no_cable = 1;
inline constexpr int cli_refused = 1;
inline constexpr int cli_usage_error = 2;
inline constexpr int cli_change_failed = 3;

int run_cli(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

}  // namespace harnex
