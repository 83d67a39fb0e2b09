// harnex-cli loopback: the loopback plug for one device.
#pragma once

#include <ostream>

#include "cli/command_line.h"

namespace harnex {

// The plug's page, the page its screen prints, in the numbers of --kind's
// connector; or with --nets its nets in DB25 numbers for scripts.
command_result loopback_command(const command_line& line, std::ostream& out, std::ostream& err);

}  // namespace harnex
