// F1 help: a full-screen window over whatever is shown, closed by a key.
// The topics come from the features that own the help texts; the shell
// installs them at start-up (shell/help_topics.h).
#pragma once

#include <span>

namespace harnex {

// A topic shows a help file whole, or draws a screen of its own into the
// help window.
struct help_entry {
    int number;
    const char* file;             // shown with show_text_file, then a key; or null
    void (*screen)(int window);   // used when there is no file
};

// The topics show_help knows from now on; the caller keeps the table.
void set_help_topics(std::span<const help_entry> topics);
// Forgets the installed topics, as at start. For tests.
void help_reset_state();

// Opens the help window for the topic. When no window slot is free the bell
// rings and nothing opens; for a topic that is not installed the window
// closes at once. Always 0.
int show_help(int topic);

}  // namespace harnex
