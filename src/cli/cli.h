// harnex-cli: the command-line companion for scripts. It reads the device
// database and never writes it.
//
//   harnex-cli [--home DIR] list [--database FILE]
//   harnex-cli [--home DIR] cable [--database FILE] [--nets | --wireviz] FIRST SECOND
//   harnex-cli [--home DIR] export [--database FILE]
//
// Exit status: 0 done (a cable given), 1 the pair cannot be cabled, 2 bad
// arguments or a missing or damaged database.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace harnex {

inline constexpr int cli_done = 0;
inline constexpr int cli_no_cable = 1;
inline constexpr int cli_usage_error = 2;

int run_cli(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

}  // namespace harnex
