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

#include <cstdint>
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
#include "platform/database_file.h"
#include "platform/file_error.h"

namespace harnex {

inline constexpr int cache_records = 20;

// Opens database.dat in the current folder as the program's database.
bool db_open();
// Opens the database file at the path instead, for reading and changing
// it, or (for the command line's reads) for reading only; later reads and
// changes work on it. A name that is not a regular file is refused unread.
bool db_open_file(std::string_view path, file_access access = file_access::read_write);
// The name of the database file, as it was given to db_open_file.
const std::string& db_file_name();
// Why the latest opening failed (step open): the system's errno, or what
// the name stands for when it is not a regular file.
file_error db_open_failure();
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
    done,           // the new file is in place and open
    not_stored,     // there was nothing to store; nothing was written
    unopened,       // the database could not be opened for the change; nothing was touched
    failed,         // nothing was changed: the failure says why
    reopen_failed,  // in place, but it could not be opened afterwards
};

struct change_outcome {
    change_status status = change_status::done;
    // Why it failed (unopened, failed), or why the new file could not be
    // opened (reopen_failed). The step is that of the database's file:
    // open (an open, or a name that is no regular file), lock (the wait
    // was given up), read, write, backup, rename, or create for a new
    // database.
    file_error failure;
    // What failed after the change was made (step keep_backup: the file
    // before the change did not become the backup; sync_folder: the
    // folder's new entries may not be on the disk yet).
    std::optional<file_error> warning;
    // The group the changed file now belongs to when it could not keep its
    // own: the user who changed it is no member of that group. Its owner is
    // then that user too, which is not reported.
    std::optional<unsigned> other_group = std::nullopt;

    // The database holds the change (done, or reopen_failed).
    bool made() const;
    // The failure was for want of room: a full disk or quota, or a file
    // size limit (ENOSPC, EDQUOT, EFBIG).
    bool disk_full() const;
};

// Every change takes the exclusive lock; while another copy holds it, the
// change's waiter is called about every 50 ms with the time waited so far,
// and false gives the change up. Without a waiter, a change waits as long
// as it takes.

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
change_outcome db_change(const record_edit& edit, const lock_waiter& waiter = {});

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
record_change db_insert(const device_record& record, const lock_waiter& waiter = {});
// Replaces the stored record (index as the picker gave it, bytes as read
// then) by the edited one at the edited one's sorted place. When another
// copy of the program changed or removed the record meanwhile, nothing is
// stored (not_stored).
record_change db_replace(int index, const device_record& stored, const device_record& edited,
                         const lock_waiter& waiter = {});
// Removes the stored record, found the same way.
record_change db_delete(int index, const device_record& stored, const lock_waiter& waiter = {});

// Removes the record at the index as the file stands when the change is
// made (the file's numbering from 0), reading only that record: `removed`
// gets its bytes and `count` the records the file held then. Nothing is
// stored (not_stored) when the index is past the end.
change_outcome db_delete_at(std::size_t index, device_record& removed, std::size_t& count,
                            const lock_waiter& waiter = {});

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
change_outcome db_delete_matching(std::string_view upper_word, std::vector<numbered_record>& found,
                                  const lock_waiter& waiter = {});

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
                        const record_edit& unsorted_edit, const lock_waiter& waiter = {});

// ---- An import of many records ----

// Where an import's records go while its text is read, when the database
// holds none: a new file, to which several threads at once hand runs of
// records, each at its place (numbered from 0) in the new file.
class import_sink {
public:
    virtual void write(std::size_t first, std::span<const device_record> records) = 0;

protected:
    ~import_sink() = default;
};

// What an import did with each record it was given.
enum class import_action : unsigned char { stored, replaced, skipped };

// An import into the database last given to db_open_file, in one change:
// begun before its text is read, then given the text's records to store.
// Where the database holds no record (it is empty, or its name stands for
// no file), the records can go to a new file as the text is read (sink()),
// so that the disk can begin on them at once: into an empty database under
// the lock, taken when the import begins and held until it ends; into none,
// a new database linked into place, which fails rather than overwrite one
// that another program made meanwhile (the records then go into that one).
// An import that is never stored changes nothing.
class db_import {
public:
    explicit db_import(const lock_waiter& waiter = {});
    db_import(const db_import&) = delete;
    db_import& operator=(const db_import&) = delete;
    ~db_import();

    // Why the import cannot be made (the lock was not taken, the new file
    // not made), before its text is read; none when it can.
    std::optional<change_outcome> refusal() const;
    // Where the text's records go as they are read, at their places in the
    // text's order; null when they cannot.
    import_sink* sink();

    // Stores the records, sorted by key (those of one key in the text's
    // order), and says what became of each in `actions` (by its place in
    // `sorted`). The first record of a key is stored unless the database
    // holds the key; the others, and that first when it does, are skipped,
    // or with `replace` each replaces the one before it. `all_in_sink`:
    // every one went to the sink in this order, each key above the one
    // before, so that the new file holds them all. The database's own
    // records are read forward in blocks and the new file written from
    // their bytes and the chosen records; a file whose records are out of
    // order gets the records one by one in the text's order, each at the
    // place db_insertion_place gives (`places`: each text device's place
    // in `sorted`, those past its end not stored; empty when they are in
    // the text's order). Nothing is written when nothing is to be stored
    // (not_stored).
    change_outcome store(std::span<const device_record> sorted, std::span<const std::uint32_t> places,
                         bool all_in_sink, bool replace, std::vector<import_action>& actions);
    // After store: the database is the sink's new file, which holds exactly
    // the records given, in their order, all stored.
    bool stored_as_given() const;

private:
    struct state;
    std::unique_ptr<state> state_;
};

// ---- The command line's reads ----

// The length in bytes of the open file, which tells whole records from a
// damaged file.
file_result<long> db_file_bytes();
// Up to count records from the index on: the records read, fewer only at
// the end of the file.
file_result<std::size_t> db_read_records(std::size_t first, std::size_t count, device_record* records);
// The records [0, count) in file order, handed to the visitor about 1 MiB
// at a time with the index of the block's first record: the records read,
// fewer only when the file ends early.
using record_block_visitor = std::function<void(std::span<const device_record> block, std::size_t first)>;
file_result<std::size_t> db_each_block(std::size_t count, const record_block_visitor& visit);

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
