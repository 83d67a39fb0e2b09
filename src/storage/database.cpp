// The device database: reads through the 20-record cache, and the one
// write path, which reads the whole records under an exclusive lock, lets
// the caller edit them and has the platform put a complete new file in the
// old one's place, keeping the old one as the backup.
#include "storage/database.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <new>

#include "platform/files.h"
#include "platform/signals.h"

namespace harnex {
namespace {

constexpr const char* program_database = "database.dat";

// All the module keeps between calls.
struct database_state {
    std::array<device_record, cache_records> record_cache{};
    int cache_first = 0;
    int cache_end = 0;
    int cache_last = 0;  // the index handed out last, which tells the direction of reading
    cache_reads reads{0, 0, 0};

    std::string database_path = program_database;
    data_file db_file;
};

database_state db;

bool open_database() { return db.db_file.open(db.database_path); }

// The database file, opened again when an earlier reopening failed.
bool database_ready() { return db.db_file.is_open() || open_database(); }

// One read of at most a cache's worth of whole records.
void refill(int first) {
    db.cache_first = first;
    db.cache_end = first;
    if (!database_ready()) return;
    long got = db.db_file.read_at(static_cast<long>(first) * static_cast<long>(record_size),
                                  db.record_cache.data(), sizeof db.record_cache);
    if (got > 0) db.cache_end = first + static_cast<int>(static_cast<std::size_t>(got) / record_size);
    db.reads = {db.reads.count + 1, db.cache_first, db.cache_end};
}

// Reads the whole records of the open file.
bool read_records(record_list& records, long length) {
    std::size_t count = static_cast<std::size_t>(length) / record_size;
    records.reserve(count + 1);
    records.resize(count);
    return db.db_file.read_from_start(records.data(), count * record_size);
}

change_outcome failure(change_status status, int error = errno, long failed_at = -1) {
    return {status, error, failed_at};
}

// The change with the lock held.
change_outcome change_locked(const record_edit& edit) {
    file_status old_file;
    file_replacement database;
    if (!db.db_file.status(old_file) || !database.resolve(db.database_path))
        return failure(change_status::read_failed);
    database.remove_leftovers();

    record_list records;
    if (!read_records(records, old_file.size)) return failure(change_status::read_failed);
    if (!edit(records)) return failure(change_status::not_stored, 0);

    const file_replacement::outcome replaced = database.replace(
        db.db_file, old_file, db_backup_name(database.name()), records.data(), records.size() * record_size);
    switch (replaced.failed) {
    case file_replacement::step::none:
        break;
    case file_replacement::step::write:
        return failure(change_status::write_failed, replaced.error, replaced.failed_at);
    case file_replacement::step::backup:
        return failure(change_status::backup_failed, replaced.error);
    case file_replacement::step::rename:
        return failure(change_status::rename_failed, replaced.error);
    }
    if (!open_database()) return failure(change_status::reopen_failed);
    return {};
}

// The place of the stored record in the list: the index the picker gave,
// when it still holds the same bytes, else the first record that does.
std::size_t find_stored(const record_list& records, int index, const device_record& stored) {
    auto same = [&stored](const device_record& record) {
        return std::memcmp(&record, &stored, sizeof stored) == 0;
    };
    if (index >= 0 && static_cast<std::size_t>(index) < records.size() &&
        same(records[static_cast<std::size_t>(index)]))
        return static_cast<std::size_t>(index);
    return static_cast<std::size_t>(std::find_if(records.begin(), records.end(), same) - records.begin());
}

long byte_of(std::size_t place) { return static_cast<long>(place * record_size); }

}  // namespace

bool db_open() { return db_open_file(program_database); }

bool db_open_file(std::string_view path) {
    db.database_path = path;
    db_reset_cache();
    return open_database();
}

void db_reset() { db = database_state{}; }

std::string db_backup_name(std::string_view path) {
    std::size_t name_start = path.rfind('/');
    name_start = name_start == std::string_view::npos ? 0 : name_start + 1;
    std::size_t dot = path.rfind('.');
    bool has_extension = dot != std::string_view::npos && dot > name_start;
    if (!has_extension || path.substr(dot) == ".bak") return std::string(path) + ".bak";
    return std::string(path.substr(0, dot)) + ".bak";
}

const device_record* db_get_record(int index) {
    if (index == -1) db_reset_cache();
    if (index < 0) return nullptr;
    if (index < db.cache_first || index >= db.cache_end) {
        int first = index > db.cache_last ? index - 1 : index - (cache_records - 1);
        refill(std::max(first, 0));
        if (index < db.cache_first || index >= db.cache_end) return nullptr;
    }
    db.cache_last = index;
    return &db.record_cache[static_cast<std::size_t>(index - db.cache_first)];
}

void db_reset_cache() {
    db.cache_first = 0;
    db.cache_end = 0;
    db.cache_last = 0;
}

int db_record_count() {
    if (!database_ready()) return 0;
    long length = db.db_file.length();
    if (length < 0) return 0;
    return static_cast<int>(std::min<long>(length / static_cast<long>(record_size), INT_MAX));
}

int db_index_of(const device_record* cached) {
    for (int slot = 0; slot < db.cache_end - db.cache_first; ++slot)
        if (cached == &db.record_cache[static_cast<std::size_t>(slot)]) return db.cache_first + slot;
    return -1;
}

bool change_outcome::disk_full() const {
    return error == ENOSPC || error == EDQUOT || error == EFBIG;
}

change_outcome db_change(const record_edit& edit) {
    db_reset_cache();
    change_outcome outcome;
    if (!db.db_file.lock_named(db.database_path)) {
        outcome = failure(change_status::no_database);
    } else {
        requests_held held;
        try {
            outcome = change_locked(edit);
        } catch (const std::bad_alloc&) {
            // The records did not fit in memory; nothing was written.
            outcome = failure(change_status::read_failed, ENOMEM);
        }
        // The lock goes with the old file's descriptor on success; after a
        // failure it is given up here, before a message waits for a key.
        db.db_file.unlock();
    }
    db_reset_cache();
    return outcome;
}

std::size_t db_insertion_place(const record_list& records, const device_record& record) {
    std::size_t place = records.size();
    while (place > 0 && db_compare_keys(records[place - 1], record) >= 0) --place;
    return place;
}

record_change db_insert(const device_record& record) {
    record_change change;
    change.outcome = db_change([&](record_list& records) {
        std::size_t place = db_insertion_place(records, record);
        records.insert(records.begin() + static_cast<std::ptrdiff_t>(place), record);
        change.record_byte = byte_of(place);
        return true;
    });
    return change;
}

record_change db_replace(int index, const device_record& stored, const device_record& edited) {
    record_change change;
    change.outcome = db_change([&](record_list& records) {
        std::size_t old_place = find_stored(records, index, stored);
        if (old_place == records.size()) return false;
        records.erase(records.begin() + static_cast<std::ptrdiff_t>(old_place));
        std::size_t place = db_insertion_place(records, edited);
        records.insert(records.begin() + static_cast<std::ptrdiff_t>(place), edited);
        change.record_byte = byte_of(place);
        return true;
    });
    return change;
}

record_change db_delete(int index, const device_record& stored) {
    record_change change;
    change.outcome = db_change([&](record_list& records) {
        std::size_t place = find_stored(records, index, stored);
        if (place == records.size()) return false;
        records.erase(records.begin() + static_cast<std::ptrdiff_t>(place));
        return true;
    });
    return change;
}

cache_reads db_cache_reads() { return db.reads; }

}  // namespace harnex
