// harnex-cli import: the devices of a text added to the database in one
// change, with a report line for each.
#pragma once

#include <ostream>

#include "cli/command_line.h"

namespace harnex {

// The devices of the text file added in one change.
command_result import_command(const command_line& line, std::ostream& out, std::ostream& err);

}  // namespace harnex
