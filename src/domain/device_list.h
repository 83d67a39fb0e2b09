// The devices as text (data/devices.txt, harnex-cli export and import):
// UTF-8 blocks of "key: value" lines, parsed, classified and sorted into
// the records of database.dat, and written back from them.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "domain/record.h"
#include "util/result.h"

namespace harnex {

struct device_list_options {
    // A device that no code fits but that has a data pin may be stored
    // without a code ("expect: none", or no expect line); otherwise it is
    // refused.
    bool accept_uncoded = false;
    // Only the program's own signal abbreviations are taken, as the starter
    // devices must use; otherwise any text of 1 to 4 characters, as the
    // entry form stores it.
    bool known_abbreviations_only = false;
    // Every device names the code it expects, as a check of the starter
    // list; otherwise a device without an expect line gets the code its
    // wiring classifies as.
    bool expect_required = false;
};

// One block of the text: its record (code filled in when it classifies, the
// code field blank for a device kept without one) and the line it starts
// on. A device that cannot be stored has a problem: why, and the line it
// concerns (the bad line, or the first line when the device as a whole is
// wrong).
struct listed_device {
    device_record record;
    int line = 0;
    int problem_line = 0;
    std::string problem;  // empty when the device can be stored
    bool whole_device = false;  // the problem is not one line's

    // "line N: PROBLEM" for a bad line, "device at line N: PROBLEM" for a
    // device whose lines are each good.
    std::string problem_text() const;
};

// The text read a piece at a time, each device handed on as soon as its
// block is complete, so that a large text need not be held whole. The
// pieces may end anywhere, even inside a line or a character; a UTF-8 byte
// order mark at the start of the text is skipped.
class device_list_reader {
public:
    using sink = std::function<void(const listed_device& device)>;
    // Lines numbered from lines_before + 1: for a part of a text that
    // begins after a blank line, with the number of lines before it.
    explicit device_list_reader(const device_list_options& options, int lines_before = 0);
    ~device_list_reader();
    device_list_reader(const device_list_reader&) = delete;
    device_list_reader& operator=(const device_list_reader&) = delete;

    // The next piece of the text.
    void read(std::string_view piece, const sink& take);
    // The end of the text: its last line and its last device.
    void finish(const sink& take);

private:
    struct block;
    void read_line(std::string_view line, const sink& take);
    void close_block(const sink& take);

    device_list_options options_;
    std::unique_ptr<block> block_;  // the block being read, when in_block_
    bool in_block_ = false;
    listed_device device_;
    int line_number_ = 0;
    std::string decoded_;  // a value's bytes, when they are not its text
    std::string partial_;  // a line begun in an earlier piece
};

// The lines and devices of a text read a piece at a time, counted as the
// reader counts them but without reading the devices: so that parts of a
// text split after blank lines can be read at once, each knowing where it
// begins.
class device_list_counter {
public:
    // from_start: the piece begins the text, which may open with a byte
    // order mark.
    explicit device_list_counter(bool from_start = true) : from_start_(from_start) {}
    void read(std::string_view piece);
    void finish();
    int lines() const { return lines_; }
    std::size_t devices() const { return devices_; }

private:
    void count_line(std::string_view line);

    bool from_start_;
    int lines_ = 0;
    std::size_t devices_ = 0;
    bool in_block_ = false;
    std::string partial_;
};

// Whether the line (without its line end) is blank, so that a text split
// after it reads in parts as it reads whole.
bool is_blank_line(std::string_view line);

// Every block of the text in its order. A UTF-8 byte order mark at the
// start is skipped.
std::vector<listed_device> read_device_list(std::string_view text, const device_list_options& options);

// One record as a block of the text, appended without a blank line before
// it: what read_device_list reads back as the same record.
void append_device_text(std::string& text, const device_record& record);

// The records as text, one block each in their order, blank lines between.
std::string device_list_text(const std::vector<device_record>& records);

// Builds the records of the starter devices' text, sorted as database.dat
// keeps them. Fails with a message naming the line on any malformed block,
// an unknown abbreviation, or a device whose wiring does not classify as
// the code it expects.
result<std::vector<device_record>> build_device_list(std::string_view text);

// The records as the bytes of database.dat.
std::string encode_device_list(const std::vector<device_record>& records);

}  // namespace harnex
