/*
 * Turns file errors and change outcomes into the messages the user sees on err. file_cause serves
 * plain reads and names the kind of thing a path stands for, while change_cause and failed_step
 * word the failures of changes. report_change picks among them by the outcome's status, and its
 * result tells the caller whether to go on.
 */
#include "cli/failure_words.h"

#include <chrono>
#include <cstring>

namespace harnex {
namespace {

const char* kind_words(file_kind kind) {
    switch (kind) {
    case file_kind::folder: return "a folder, not a file";
    case file_kind::device: return "a device, not a file";
    case file_kind::fifo: return "a FIFO, not a file";
    case file_kind::socket: return "a socket, not a file";
    // Both leave the switch for the general words below it.
    case file_kind::regular:
    case file_kind::other: break;
    }
    return "not a regular file";
}

// The cause of a change's failure in the system's words ("File too
// large"), "not a regular file", or empty when there is none to name.
std::string change_cause(const file_error& failure) {
    // This comes before the error number is looked at, because a path that is no regular file is
    // described by its kind. With no error number the answer is empty, and report_change then
    // leaves out the parentheses.
    if (failure.not_regular()) return "not a regular file";
    return failure.error != 0 ? std::strerror(failure.error) : "";
}

// What could not be done, by the step that failed.
const char* failed_step(const file_error& failure) {
    if (failure.not_regular()) return "cannot be changed";
    switch (failure.step) {
    case file_step::open: return "cannot be opened and locked";
    // The 10 seconds repeat longest_lock_wait in change_waiter, so the two have to be changed
    // together.
    case file_step::lock: return "another copy is changing the database (waited 10 seconds)";
    case file_step::read: return "cannot be read";
    case file_step::backup: return "its backup cannot be kept";
    case file_step::write: return "the new file cannot be written";
    case file_step::rename: return "the new file cannot take its place";
    case file_step::create:
    case file_step::exists: return "cannot be created";
    case file_step::keep_backup:
    case file_step::sync_folder: break;
    }
    return "cannot be changed";
}

// What failed after a change was made: the change stands, and the line
// says what is missing.
void warn_after_change(const std::string& path, const file_error& warning, std::ostream& err) {
    err << "harnex-cli: " << path << ": the change was made, but "
        << (warning.step == file_step::keep_backup ? "the file as it was is not kept as " + db_backup_name(path)
                                                   : std::string("the folder may not be on the disk yet"))
        << " (" << std::strerror(warning.error) << ")\n";
}

}  // namespace

std::string file_cause(const file_error& failure) {
    if (failure.not_regular()) return kind_words(failure.kind);
    return std::strerror(failure.error);
}

lock_waiter change_waiter() {
    static constexpr std::chrono::seconds longest_lock_wait{10};
    // True means keep waiting: at 9,999 ms the answer is true, at 10,000 ms it is false. The limit
    // is static, so the lambda uses it without a capture and nothing dangles once change_waiter
    // has returned.
    return [](std::chrono::milliseconds waited) { return waited < longest_lock_wait; };
}

void report_unopened(const std::string& path, const file_error& failure, std::ostream& err) {
    err << "harnex-cli: " << path << ": " << change_cause(failure) << '\n';
}

bool report_change(const std::string& path, const change_outcome& outcome, std::ostream& err) {
    switch (outcome.status) {
    case change_status::done:
    case change_status::not_stored:
    case change_status::reopen_failed:  // in place: the change is done
        // The status alone doesn't tell whether the file changed, so made() guards both notes.
        // Neither note turns the result to false.
        if (outcome.made() && outcome.warning) warn_after_change(path, *outcome.warning, err);
        if (outcome.made() && outcome.other_group)
            err << "harnex-cli: " << path << " now belongs to group " << group_name(*outcome.other_group)
                << ": its group could not be kept.\n";
        return true;
    case change_status::unopened:
        report_unopened(path, outcome.failure, err);
        return false;
    case change_status::failed:
        break;
    }
    std::string text = "harnex-cli: " + path + ": " + failed_step(outcome.failure);
    // A failed write with the cause "File too large" ends as "the new file cannot be written (File
    // too large); nothing was changed".
    if (const std::string cause = change_cause(outcome.failure); !cause.empty()) text += " (" + cause + ")";
    err << text << "; nothing was changed\n";
    return false;
}

}  // namespace harnex
