// F1 help screens.
#include "text/help.h"

#include <algorithm>

#include "console/console.h"
#include "console/windows.h"
#include "text/text_file.h"

namespace harnex {
namespace {

// The topics that the features installed; none until they do.
struct help_state {
    // A view of the caller's table, not a copy, so that table must outlive the calls of show_help
    // that search it.
    std::span<const help_entry> installed_topics;
};

help_state help;

}  // namespace

void set_help_topics(std::span<const help_entry> topics) { help.installed_topics = topics; }

void help_reset_state() { help = help_state{}; }

int show_help(int topic) {
    if (!win_slot_free()) {
        con_bell();
        return 0;
    }
    const int window = win_open(0, 0, 24, 79, border_none);
    const std::span<const help_entry> topics = help.installed_topics;
    const auto found = std::find_if(topics.begin(), topics.end(),
                                    [topic](const help_entry& t) { return t.number == topic; });
    // An entry with both a file and a screen shows the file; one with neither falls through to
    // win_close.
    if (found != topics.end() && found->file != nullptr) {
        show_text_file(found->file, window, 0);
        con_read_key();
    } else if (found != topics.end() && found->screen != nullptr) {
        // Unlike the file branch, no key is awaited here: the window closes as soon as the screen
        // function returns.
        found->screen(window);
    }
    win_close(window);
    return 0;
}

}  // namespace harnex
