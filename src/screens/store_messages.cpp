#include "screens/store_messages.h"

#include "console/console.h"
#include "console/windows.h"
#include "storage/database.h"

namespace harnex {
namespace {

constexpr const char* seek_error = "\r\nDisk error -- seeking file.\r\nHit any key\r\n";
constexpr const char* reopen_error = "\r\nDisk error -- reopening file.\r\nHit any key\r\n";
constexpr const char* move_disk_full = "\r\n\a\aERROR:  DISK FULL\r\n";
constexpr const char* new_record_disk_full = "\r\n\aERROR:  DISK FULL\r\n";
constexpr const char* hit_any_key = "Hit any key";
constexpr const char* changed_meanwhile =
    "\r\nThis device was changed or removed meanwhile; nothing was stored.\r\nHit any key\r\n";

// The message of a failed change, or null. The DISK FULL message rings
// twice, or once when the write failed on the changed record's own bytes;
// the key prompt follows it on a line of its own.
struct failure_text {
    const char* message = nullptr;
    bool then_hit_any_key = false;
};

failure_text failure_message(const record_change& change) {
    const change_outcome& outcome = change.outcome;
    switch (outcome.status) {
    case change_status::done:
        return {};
    case change_status::not_stored:
        return {changed_meanwhile};
    case change_status::no_database:
    case change_status::reopen_failed:
        return {reopen_error};
    case change_status::read_failed:
        return {seek_error};
    case change_status::backup_failed:
    case change_status::write_failed:
    case change_status::rename_failed:
        break;
    }
    if (!outcome.disk_full()) return {seek_error};
    bool on_changed_record = change.record_byte >= 0 && outcome.failed_at >= change.record_byte &&
                             outcome.failed_at < change.record_byte + static_cast<long>(record_size);
    return {on_changed_record ? new_record_disk_full : move_disk_full, true};
}

// Shows the failure, if any, and waits for a key. True on success.
bool report(const record_change& change) {
    const failure_text text = failure_message(change);
    if (text.message == nullptr) return true;
    win_puts(main_window, text.message);
    if (text.then_hit_any_key) win_puts(main_window, hit_any_key);
    con_read_key();
    return false;
}

}  // namespace

void db_insert_record(const device_record& record) { report(db_insert(record)); }

bool db_replace_record(int index, const device_record& stored, const device_record& edited) {
    return report(db_replace(index, stored, edited));
}

bool db_delete_record(int index, const device_record& stored) { return report(db_delete(index, stored)); }

}  // namespace harnex
