// The command line's words for the failures of files and of the
// database's changes, all in this one place.
#pragma once

#include <ostream>
#include <string>

#include "platform/database_file.h"
#include "platform/file_error.h"
#include "storage/database.h"

namespace harnex {

// Why a file could not be opened or read: the system's words ("No such
// file or directory"), or what else the name stands for ("a folder, not a
// file").
std::string file_cause(const file_error& failure);

// The waiter of the command line's changes: another copy's change is
// waited for, but not without end.
lock_waiter change_waiter();

// Writes why the database could not be opened for a change on err,
// naming the file.
void report_unopened(const std::string& path, const file_error& failure, std::ostream& err);

// Writes what a change came to on err, naming the file: why it changed
// nothing, or what failed after it was made, and when the file lost its
// group. True when it was stored or had nothing to store.
bool report_change(const std::string& path, const change_outcome& outcome, std::ostream& err);

}  // namespace harnex
