// A console backend without a terminal, for tests and fuzz targets: keys
// come from a script, the screen is read back from the screen memory.
#pragma once

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <stdexcept>
#include <string_view>

#include "platform/backend.h"

namespace harnex {

// Thrown when the program waits for a key and the script has none left, so
// that a test fails at once instead of hanging.
class keys_exhausted : public std::runtime_error {
public:
    keys_exhausted() : std::runtime_error("headless console: the program waited for a key but the test's keys ran out") {}
};

class headless_console final : public console_backend {
public:
    explicit headless_console(int mode = mode_colour_text) : mode_(mode) {}

    // A queued pause: the next timed wait or poll passes without a key.
    static constexpr int no_key = 0;

    // Queue key codes (or pauses), or each byte of a text as a key.
    void push_keys(std::initializer_list<int> keys);
    void push_text(std::string_view text);
    std::size_t keys_left() const { return keys_.size(); }

    int bells() const { return bells_; }
    int presents() const { return presents_; }
    // Milliseconds that timed waits have spent waiting (no real time passes).
    long waited_milliseconds() const { return waited_; }
    void set_clock_seed(std::uint16_t seed) { seed_ = seed; }

    int video_mode() override { return mode_; }
    void present(std::span<const cell, screen_cells>, int, int, bool) override { ++presents_; }
    int read_key() override;
    int poll_key() override;
    int wait_key(int milliseconds) override;
    void bell() override { ++bells_; }
    std::uint16_t clock_seed() override { return seed_; }
    void shutdown() override {}

private:
    int mode_;
    std::deque<int> keys_;
    int bells_ = 0;
    int presents_ = 0;
    long waited_ = 0;
    std::uint16_t seed_ = 0;
};

}  // namespace harnex
