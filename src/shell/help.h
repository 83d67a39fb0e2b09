// F1 help: a full-screen window over whatever is shown, closed by a key.
#pragma once

namespace harnex {

// Topic 1 is the entry form's help; 2 to 9 each show one help file. When no
// window slot is free the bell rings and nothing opens. Always 0.
int show_help(int topic);

}  // namespace harnex
