// The subcommands of harnex-cli, each given the command line and the two
// streams and answering its exit status and whether it changed the
// database.
#pragma once

#include <ostream>

#include "cli/command_line.h"

namespace harnex {

// N<TAB>COMPANY<TAB>PRODUCT<TAB>PORT<TAB>CODE for every device.
command_result list_command(const command_line& line, std::ostream& out, std::ostream& err);
// The cable for two devices: the screen's lines, its nets or a WireViz harness.
command_result cable_command(const command_line& line, std::ostream& out, std::ostream& err);
// Every device as text, in the format of data/devices.txt.
command_result export_command(const command_line& line, std::ostream& out, std::ostream& err);
// One device removed: a record number, as list numbers them, or a text.
command_result delete_command(const command_line& line, std::ostream& out, std::ostream& err);

}  // namespace harnex
