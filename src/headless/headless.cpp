// Scripted keys for the headless console.
#include "headless/headless.h"

namespace harnex {

void headless_console::push_keys(std::initializer_list<int> keys) {
    keys_.insert(keys_.end(), keys.begin(), keys.end());
}

void headless_console::push_text(std::string_view text) {
    for (char c : text) keys_.push_back(static_cast<unsigned char>(c));
}

// A blocking read skips pauses: they only matter to waits that can time out.
int headless_console::read_key() {
    while (!keys_.empty() && keys_.front() == no_key) keys_.pop_front();
    if (keys_.empty()) throw keys_exhausted();
    int key = keys_.front();
    keys_.pop_front();
    return key;
}

int headless_console::poll_key() {
    if (keys_.empty()) return 0;
    int key = keys_.front();
    keys_.pop_front();
    return key;
}

// A timed wait takes the next key at once; at a pause, or with no key left,
// the whole time passes and nothing comes.
int headless_console::wait_key(int milliseconds) {
    if (keys_.empty() || keys_.front() == no_key) {
        if (!keys_.empty()) keys_.pop_front();
        waited_ += milliseconds;
        return 0;
    }
    return read_key();
}

}  // namespace harnex
