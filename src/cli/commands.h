// The subcommands of harnex-cli, each given the command line and the two
// streams and answering the exit status.
#pragma once

#include <ostream>

#include "cli/command_line.h"

namespace harnex {

// N<TAB>COMPANY<TAB>PRODUCT<TAB>PORT<TAB>CODE for every device.
int list_command(const command_line& line, std::ostream& out, std::ostream& err);
// The cable for two devices: the screen's lines, its nets or a WireViz harness.
int cable_command(const command_line& line, std::ostream& out, std::ostream& err);
// Every device as text, in the format of data/devices.txt.
int export_command(const command_line& line, std::ostream& out, std::ostream& err);
// The devices of such a text added in one change.
int import_command(const command_line& line, std::ostream& out, std::ostream& err);
// Record N removed, as list numbers them.
int delete_command(const command_line& line, std::ostream& out, std::ostream& err);

}  // namespace harnex
