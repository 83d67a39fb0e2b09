// The database as the command line reads it, through storage: opened once
// for reading, checked to be a regular file of whole records, and read one
// record at a time or from start to end in large blocks, never whole into
// memory. Each failure is said on err, naming the file.
#pragma once

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>

#include "domain/record.h"
#include "storage/database.h"

namespace harnex {

// Opens the database at the path for reading: the records it holds, or
// none after a message (it cannot be opened, it is no regular file, or
// its length is not whole records).
std::optional<std::size_t> open_for_reading(const std::string& path, std::ostream& err);

// Record index (from 0) of the database opened, read on its own.
std::optional<device_record> read_record(std::size_t index, std::ostream& err);

// The records [0, count) in file order, a block at a time; false after a
// message when a read fails or the file ends early.
bool read_each_block(std::size_t count, const record_block_visitor& visit, std::ostream& err);

}  // namespace harnex
