#include "support/program_state.h"

#include <array>

#include "console/console.h"
#include "console/windows.h"
#include "screens/editor.h"
#include "screens/form.h"
#include "screens/blurbs.h"
#include "shell/menu.h"
#include "storage/database.h"
#include "text/help.h"

namespace harnex::testing {
namespace {

// One entry for each module that keeps state between calls; a module that
// gains state adds its reset here.
constexpr std::array module_resets = {
    con_reset_state, win_reset_state,  help_reset_state,  editor_reset_state,
    form_reset_state, menu_reset_state, blurbs_reset_state, db_reset,
};

}  // namespace

void reset_program_state() {
    for (void (*reset)() : module_resets) reset();
}

}  // namespace harnex::testing
