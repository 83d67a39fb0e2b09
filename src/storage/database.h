// The device database: the records in sorted order, read through a
// 20-record cache and changed only as a whole, by writing the new contents
// beside the file and renaming them over it.
//
// Every change goes through one path under an exclusive lock. The new
// contents go to a fresh file beside the database, which is flushed to the
// disk; the file as it was gets a temporary second name; the new file is
// renamed over the database (the change is then made); the temporary name
// becomes the backup (db_backup_name), which each change replaces: one
// step of undo by hand. A failure or a kill at any moment leaves either the
// old file, byte for byte, or the complete new one, and a change that
// fails leaves the backup as it was too. Only a regular file is changed; a
// symbolic link keeps pointing at the file it names, which is replaced in
// its own folder and keeps its backup there; a name that is one of several
// hard links becomes a file of its own.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "domain/block_search.h"
#include "domain/record.h"
#include "domain/record_order.h"
#include "platform/files.h"

namespace harnex {

inline constexpr int cache_records = 20;

// Opens database.dat in the current folder as the program's database.
bool db_open();
// Opens the database file at the path instead; later reads and changes
// work on it. A name that is not a regular file is refused unread.
bool db_open_file(std::string_view path);
// The name of the database file, as it was given to db_open_file.
const std::string& db_file_name();
// Why the latest opening failed: the system's errno, or a name that is
// not a regular file (a folder, a device, a FIFO, a socket).
struct open_failure {
    int error = 0;
    bool not_regular = false;
    // "not a regular file" or the system's words for the errno.
    std::string cause() const;
};
open_failure db_open_failure();
// Opens the database again, with an empty cache, when its name no longer
// stands for the file open (another copy of the program changed it). For
// the start of a screen, never in the middle of a page.
void db_refresh();
// The backup kept beside a database file: its name with the extension
// replaced by .bak (database.bak for database.dat), or with .bak added when
// it has no extension or is already called .bak.
std::string db_backup_name(std::string_view path);

// A pointer into the cache, valid until the next database call, or null.
// Index -1 empties the cache.
const device_record* db_get_record(int index);
void db_reset_cache();
// Closes the database and forgets all that the module holds, as if the
// program had just started: for tests, each of which begins afresh.
void db_reset();
int db_record_count();
// The index of a record that db_get_record handed out, while the pointer
// is valid; -1 for any other pointer.
int db_index_of(const device_record* cached);

// ---- Changes, without any screen output ----

// The records of a whole-list change. Growing it leaves the new records'
// bytes as they come (no zero-filling), for the read that fills them.
template <typename T>
struct uninitialised_allocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = uninitialised_allocator<U>;
    };
    template <typename U>
    void construct(U* place) noexcept {
        ::new (static_cast<void*>(place)) U;
    }
    template <typename U, typename... Args>
    void construct(U* place, Args&&... args) {
        ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
    }
};
using record_list = std::vector<device_record, uninitialised_allocator<device_record>>;
// The caller's part of a change: edits the current records in place and
// returns true to store them, or false to leave the file (and its backup)
// as they are.
using record_edit = std::function<bool(record_list& records)>;

enum class change_status {
    done,             // the new file is in place and open
    not_stored,       // the edit returned false; nothing was written
    no_database,      // the file could not be opened or locked
    not_regular,      // the name is not a regular file; nothing was touched
    lock_given_up,    // the wait for another copy's lock was given up
    read_failed,      // the current records could not be read
    backup_failed,    // the old file could not be kept for the backup
    write_failed,     // the new file could not be created, written or flushed
    rename_failed,    // the new file could not be put in place
    reopen_failed,    // in place, but it could not be opened afterwards
};

// What went wrong after a change was made.
enum class change_warning {
    none,
    backup_not_kept,     // the file before the change did not become the backup
    folder_not_flushed,  // the folder's new entries may not be on the disk yet
};

struct change_outcome {
    change_status status = change_status::done;
    int error = 0;         // the errno of the failure, 0 when there was none
    long failed_at = -1;   // the byte of the new file whose write failed, or -1
    change_warning warning = change_warning::none;
    int warning_error = 0;  // the errno of the warning
    // The group the changed file now belongs to when it could not keep its
    // own: the user who changed it is no member of that group. Its owner is
    // then that user too, which is not reported.
    std::optional<unsigned> other_group = std::nullopt;

    // The database holds the change (done, or reopen_failed).
    bool made() const;
    // The failure was for want of room: a full disk or quota, or a file
    // size limit (ENOSPC, EDQUOT, EFBIG).
    bool disk_full() const;
    // The failure's cause in the system's words ("File too large", "No
    // space left on device", "Read-only file system" ...), "not a regular
    // file", or empty when there is none to name.
    std::string cause() const;
};

// Called while a change waits for another copy's lock, about every 50 ms,
// with the time waited so far; false gives up the change. None set: a
// change waits as long as it takes.
void db_set_lock_waiter(lock_waiter waiter);

// One all-or-nothing change: takes the exclusive lock, checks that the open
// file is still the one named (or opens and locks the one that is), removes
// what killed changes left beside it, reads the whole records (a stray
// piece at the end is dropped), lets the edit change them, and stores them
// in the safe order above, the new file with the old one's owner, group and
// permissions where the system allows (else with its group alone, else in
// the changer's group, which the outcome tells). The cache is emptied
// either way. A file size limit cannot end the program meanwhile, and the
// signals that end it from the keyboard or by request are held back until
// the change is over.
change_outcome db_change(const record_edit& edit);

// Where a new record goes in the list: after the last record, counted from
// the end, whose key is smaller, or at the front when there is none. Among
// equal keys it goes first; the rule gives one place for any list, sorted
// or not.
std::size_t db_insertion_place(std::span<const device_record> records, const device_record& record);

// ---- Changes of one record ----

// The outcome of a change of one record, and the byte of the new file where
// the record that it stores begins (-1 when it stores none), which tells a
// failed write on the record's own bytes from one on the records around it.
struct record_change {
    change_outcome outcome;
    long record_byte = -1;
};

// These read only the records they look at, and write the new file from
// the old one's bytes and the record, without a copy of the whole list.

// Stores the record at its sorted place.
record_change db_insert(const device_record& record);
// Replaces the stored record (index as the picker gave it, bytes as read
// then) by the edited one at the edited one's sorted place. When another
// copy of the program changed or removed the record meanwhile, nothing is
// stored (not_stored).
record_change db_replace(int index, const device_record& stored, const device_record& edited);
// Removes the stored record, found the same way.
record_change db_delete(int index, const device_record& stored);

// Removes the record at the index as the file stands when the change is
// made (the file's numbering from 0), reading only that record: `removed`
// gets its bytes and `count` the records the file held then. Nothing is
// stored (not_stored) when the index is past the end.
change_outcome db_delete_at(std::size_t index, device_record& removed, std::size_t& count);

// A record with its index in the file, numbered from 0.
struct numbered_record {
    std::size_t index = 0;
    device_record record;
};
// Removes the one record whose company, product or port holds the word
// (upper case already; see record_contains), looked for in the file as it
// stands when the change is made, so that no other change can move it
// between the search and the removal. `found` gets every record that holds
// the word; nothing is stored (not_stored) unless there is exactly one.
change_outcome db_delete_matching(std::string_view upper_word, std::vector<numbered_record>& found);

// ---- A merge of many records ----

// Which of a run of new records with one key a merge stores: the run is
// [first, end) of the merged records; `in_file` says whether the file holds
// a record of the key at the run's place. The offset in the run of the one
// stored, or none to store none of them.
using merge_choice = std::function<std::optional<std::size_t>(std::size_t first, std::size_t end, bool in_file)>;

// Merges the records, sorted by key (those of one key in the order they
// are to be chosen from), into the file's sorted records in one change,
// without holding the file's records in memory: it reads them forward in
// blocks, and the new file is written from the old one's bytes and the
// chosen records. Each run of one key goes before the first stored record
// whose key is not smaller; the chosen record takes the place of the first
// stored record of its key when there is one. Nothing is stored
// (not_stored) when no run has a choice. When the file's records are out
// of order, the runs are not placed (the choices made so far count for
// nothing) and the whole-list edit is made instead, as db_change makes it,
// under the same lock.
change_outcome db_merge(std::span<const device_record> sorted, const merge_choice& choose,
                        const record_edit& unsorted_edit);

// A database that holds no whole record made whole at once: with the lock
// held, `fill` writes and flushes the new file (returning 0, or the errno
// of a failure), which then takes the old file's place as db_change puts
// its file. When the database holds records, or `fill` declines (a
// negative number), nothing is written and the outcome is not_stored.
change_outcome db_fill_empty(const file_replacement::filler& fill);

// The next record after the one at index `after`, going round from the last
// record to record 0 and trying `after` itself last, whose company, product
// or port holds the word (upper case already; see record_contains); -1 when
// none does. It reads the file forward in large blocks of its own and
// leaves the cache as it is.
int db_find_next(int after, std::string_view upper_word);

// The vector instructions of the search's first pass: by default the
// widest the processor has; tests choose each in turn to check them all.
// False, changing nothing, when the processor lacks them.
bool db_use_search_vectors(search_vectors vectors);

// The file reads of the cache so far and the window the latest one loaded,
// so that tests and measurements can see the refills.
struct cache_reads {
    long count;
    int first;
    int end;
};
cache_reads db_cache_reads();

}  // namespace harnex
