// The help topics of every feature, installed for show_help.
#pragma once

namespace harnex {

void install_help_topics();

}  // namespace harnex
