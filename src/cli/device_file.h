// The database file as the command line reads it: opened once, checked to
// be a regular file of whole records, and read either one record at a time
// or from start to end in large blocks, never whole into memory.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <ostream>
#include <span>
#include <string>

#include "domain/record.h"
#include "platform/regular_file.h"

namespace harnex {

class device_file {
public:
    // The file, or none after a message naming it: it cannot be opened, it
    // is no regular file, or its length is not whole records (damaged).
    static std::optional<device_file> open(const std::string& path, std::ostream& err);

    const std::string& path() const { return path_; }
    std::size_t count() const { return count_; }

    // Record index (from 0, below count), read on its own; none after a
    // message when it cannot be read.
    std::optional<device_record> record(std::size_t index, std::ostream& err) const;

    // Every record in file order, given to the visitor a block at a time
    // with the index of its first record; false after a message when a
    // read fails or the file ends early.
    using block_visitor = std::function<void(std::span<const device_record> block, std::size_t first)>;
    bool each_block(const block_visitor& visit, std::ostream& err) const;

private:
    device_file(std::string path, regular_file file, std::size_t count)
        : path_(std::move(path)), file_(std::move(file)), count_(count) {}
    bool read(std::size_t first, device_record* records, std::size_t count, std::ostream& err) const;

    std::string path_;
    regular_file file_;
    std::size_t count_ = 0;
};

}  // namespace harnex
