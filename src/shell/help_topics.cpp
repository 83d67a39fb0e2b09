// The help's topic table: one entry from each feature that owns a help text.
#include "shell/help_topics.h"

#include <array>

#include "screens/cable.h"
#include "screens/display.h"
#include "screens/entry_help.h"
#include "screens/picker.h"
#include "screens/reference.h"
#include "text/help.h"

namespace harnex {
namespace {

constexpr std::array topics = {
    entry_help,      picker_help,         design_help,  null_modem_help, rs232_help,
    centronics_help, parallel_cable_help, adapter_help, product_help,
};

}  // namespace

void install_help_topics() { set_help_topics(topics); }

}  // namespace harnex
