#include "screens/store_messages.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>

#include "console/console.h"
#include "console/windows.h"
#include "platform/database_file.h"
#include "storage/database.h"

namespace harnex {
namespace {

constexpr const char* seek_error = "\r\nDisk error -- seeking file.\r\nHit any key\r\n";
constexpr const char* reopen_error = "\r\nDisk error -- reopening file.\r\nHit any key\r\n";
constexpr const char* move_disk_full = "\r\n\a\aERROR:  DISK FULL\r\n";
constexpr const char* new_record_disk_full = "\r\n\aERROR:  DISK FULL\r\n";
constexpr const char* hit_any_key = "Hit any key";
constexpr const char* lock_wait_text =
    "Another copy of Harnex is changing the database; waiting.  Esc gives up.";
constexpr std::chrono::milliseconds lock_wait_notice_after{1000};
constexpr const char* changed_meanwhile =
    "\r\nThis device was changed or removed meanwhile; nothing was stored.\r\nHit any key\r\n";

// A change that cannot be stored on a read-only file system, or in a name
// that is not a regular file, says so; "nothing was stored" is true of both.
std::string refusal(const char* what) {
    return "\r\n" + db_file_name() + what + "; nothing was stored.\r\nHit any key\r\n";
}

// The warning after a change that was made but whose backup, or the
// flushing of its folder, failed.
std::string after_change_warning(const file_error& warning) {
    std::string cause = std::strerror(warning.error);
    if (warning.step == file_step::keep_backup)
        return "\r\nThe change was stored, but the backup " + db_backup_name(db_file_name()) +
               " could not be kept:\r\n" + cause + ".\r\nHit any key\r\n";
    return "\r\nThe change was stored, but it may not be safely on the disk yet:\r\n" + cause +
           ".\r\nHit any key\r\n";
}

// The message of a failed change, or null. The DISK FULL message rings
// twice, or once when the write failed on the changed record's own bytes;
// the key prompt follows it on a line of its own.
struct failure_text {
    std::string message;
    bool then_hit_any_key = false;
};

failure_text failure_message(const record_change& change) {
    const change_outcome& outcome = change.outcome;
    const file_error& failure = outcome.failure;
    switch (outcome.status) {
    case change_status::done:
        if (outcome.warning) return {after_change_warning(*outcome.warning)};
        return {};
    case change_status::not_stored:
        return {changed_meanwhile};
    case change_status::unopened:
    case change_status::reopen_failed:
        if (failure.error == EROFS) return {refusal(" is on a read-only file system")};
        return {reopen_error};
    case change_status::failed:
        break;
    }
    if (failure.not_regular()) return {refusal(" is not a regular file")};
    if (failure.error == EROFS) return {refusal(" is on a read-only file system")};
    switch (failure.step) {
    case file_step::lock:
        // The user gave up the wait with Esc, knowing that nothing is stored.
        return {};
    case file_step::open:
        return {reopen_error};
    case file_step::write:
    case file_step::backup:
    case file_step::rename:
    case file_step::create:
        break;
    case file_step::read:
    case file_step::exists:
    case file_step::keep_backup:
    case file_step::sync_folder:
        return {seek_error};
    }
    if (!outcome.disk_full()) return {seek_error};
    bool on_changed_record = change.record_byte >= 0 && failure.failed_at >= change.record_byte &&
                             failure.failed_at < change.record_byte + static_cast<long>(record_size);
    return {on_changed_record ? new_record_disk_full : move_disk_full, true};
}

// The bottom line's notice that the changed file is now in the changer's
// group, shown until a key is pressed.
void show_other_group(unsigned group) {
    const int window = win_open(screen_rows - 1, 0, screen_rows - 1, screen_columns - 1, border_none);
    if (window < 0) return;
    const std::string notice =
        db_file_name() + " now belongs to group " + group_name(group) + ": its group could not be kept.";
    win_puts(window, notice.c_str());
    con_read_key();
    win_close(window);
}

// Shows the failure or the warning, if any, and waits for a key; then, when
// the file lost its group, says so on the bottom line. True when the change
// was made.
bool report(const record_change& change) {
    const failure_text text = failure_message(change);
    if (!text.message.empty()) {
        win_puts(main_window, text.message.c_str());
        if (text.then_hit_any_key) win_puts(main_window, hit_any_key);
        con_read_key();
    }
    if (change.outcome.made() && change.outcome.other_group) show_other_group(*change.outcome.other_group);
    return change.outcome.made();
}

// While a change waits for another copy of the program to finish its own:
// after about a second the bottom line says so, and Esc (or Ctrl+C) gives
// the change up. The line goes when the wait ends.
class lock_wait_line {
public:
    lock_wait_line() = default;
    lock_wait_line(const lock_wait_line&) = delete;
    lock_wait_line& operator=(const lock_wait_line&) = delete;
    ~lock_wait_line() {
        if (window_ >= 0) win_close(window_);
    }

    // The change's waiter, which shows and polls the line.
    lock_waiter waiter() {
        return [this](std::chrono::milliseconds waited) { return keep_waiting(waited); };
    }

private:
    bool keep_waiting(std::chrono::milliseconds waited) {
        if (waited < lock_wait_notice_after) return true;
        if (window_ < 0) {
            window_ = win_open(screen_rows - 1, 0, screen_rows - 1, screen_columns - 1, border_none);
            if (window_ < 0) return true;
            win_puts(window_, lock_wait_text);
        }
        int key = con_poll_key();
        return key != key_esc && key != key_ctrl_c;
    }

    int window_ = -1;
};

// The change with the waiting line ready; the line is gone before any
// message of the change is shown.
template <typename Change>
record_change showing_lock_waits(const Change& change) {
    lock_wait_line line;
    return change(line.waiter());
}

}  // namespace

void db_insert_record(const device_record& record) {
    report(showing_lock_waits([&](const lock_waiter& waiter) { return db_insert(record, waiter); }));
}

bool db_replace_record(int index, const device_record& stored, const device_record& edited) {
    return report(showing_lock_waits(
        [&](const lock_waiter& waiter) { return db_replace(index, stored, edited, waiter); }));
}

bool db_delete_record(int index, const device_record& stored) {
    return report(showing_lock_waits([&](const lock_waiter& waiter) { return db_delete(index, stored, waiter); }));
}

}  // namespace harnex
