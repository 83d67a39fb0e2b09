// The device database: reads through the 20-record cache, the search's own
// forward reads of whole blocks, and the one write path, which works under
// an exclusive lock and has the platform put a complete new file in the old
// one's place, keeping the old one as the backup.
#include "storage/database.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstddef>
#include <cstring>
#include <new>
#include <optional>
#include <span>
#include <vector>

#include "domain/block_search.h"
#include "domain/record_search.h"
#include "platform/signals.h"

namespace harnex {
namespace {

constexpr const char* program_database = "database.dat";

// The records a change looks at, and those the search compares, are read
// in blocks of this many (about 256 KiB, which stay in the processor's
// cache while they are compared).
constexpr std::size_t change_block_records = 704;
constexpr std::size_t search_block_records = change_block_records;

// All the module keeps between calls.
struct database_state {
    std::array<device_record, cache_records> record_cache{};
    int cache_first = 0;
    int cache_end = 0;
    int cache_last = 0;  // the index handed out last, which tells the direction of reading
    cache_reads reads{0, 0, 0};

    std::string database_path = program_database;
    data_file db_file;
    open_failure last_open_failure;
    lock_waiter waiter;
    search_vectors vectors = widest_vectors();
};

database_state db;

bool open_database() {
    const open_status opened = db.db_file.open(db.database_path);
    db.last_open_failure = {opened == open_status::failed ? errno : 0, opened == open_status::not_regular};
    return opened == open_status::opened;
}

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

long byte_of(std::size_t place) { return static_cast<long>(place * record_size); }

// Whole records of the open file, read a block at a time into a buffer of
// their own.
class record_blocks {
public:
    explicit record_blocks(std::size_t capacity)
        : buffer_(std::make_unique_for_overwrite<device_record[]>(capacity)), capacity_(capacity) {}

    // The record at the index, reading the block that holds it (with the
    // records after it, or before it when reading backward). Null when it
    // cannot be read.
    const device_record* at(std::size_t index, bool backward) {
        if (index < first_ || index >= end_) {
            std::size_t first = !backward ? index : index + 1 > capacity_ ? index + 1 - capacity_ : 0;
            if (!load(first, backward ? index + 1 - first : capacity_)) return nullptr;
            if (index >= end_) return nullptr;
        }
        return &buffer_[index - first_];
    }

    // Reads up to count records from the index on; false on a read error.
    bool load(std::size_t first, std::size_t count) {
        first_ = end_ = first;
        long got = 0;
        do {
            got = db.db_file.read_at(byte_of(first), buffer_.get(), std::min(count, capacity_) * record_size);
        } while (got < 0 && errno == EINTR);
        if (got < 0) return false;
        end_ = first + static_cast<std::size_t>(got) / record_size;
        return true;
    }

    const device_record* data() const { return buffer_.get(); }
    std::size_t first() const { return first_; }
    std::size_t end() const { return end_; }

private:
    std::unique_ptr<device_record[]> buffer_;
    std::size_t capacity_;
    std::size_t first_ = 0;
    std::size_t end_ = 0;
};

change_outcome failure(change_status status, int error = errno, long failed_at = -1) {
    return {status, error, failed_at};
}

// The database as a change finds it, with the lock held.
struct locked_database {
    file_status old_file;
    file_replacement replacement;
    std::size_t count = 0;  // whole records; a stray piece at the end is dropped
};

// What a replacement of the database's file came to; once made, the new
// file is opened.
change_outcome replacement_outcome(const file_replacement::outcome& replaced) {
    change_outcome outcome;
    outcome.other_group = replaced.other_group;
    switch (replaced.failed) {
    case file_replacement::step::none:
        break;
    case file_replacement::step::declined:
        return failure(change_status::not_stored, 0);
    case file_replacement::step::write:
        return failure(change_status::write_failed, replaced.error, replaced.failed_at);
    case file_replacement::step::backup:
        return failure(change_status::backup_failed, replaced.error);
    case file_replacement::step::rename:
        return failure(change_status::rename_failed, replaced.error);
    case file_replacement::step::keep_backup:
        outcome.warning = change_warning::backup_not_kept;
        outcome.warning_error = replaced.error;
        break;
    case file_replacement::step::sync_folder:
        outcome.warning = change_warning::folder_not_flushed;
        outcome.warning_error = replaced.error;
        break;
    }
    if (!open_database()) {
        outcome.status = change_status::reopen_failed;
        outcome.error = db.last_open_failure.error;
    }
    return outcome;
}

// Puts the pieces in the database's place and opens the new file.
change_outcome store(const locked_database& locked, std::span<const file_piece> pieces) {
    return replacement_outcome(locked.replacement.replace(db.db_file, locked.old_file,
                                                          db_backup_name(locked.replacement.name()), pieces));
}

using change_body = std::function<change_outcome(const locked_database&)>;

// The change with the lock held.
change_outcome change_locked(const change_body& body) {
    locked_database locked;
    if (!db.db_file.status(locked.old_file)) return failure(change_status::read_failed);
    if (!locked.replacement.resolve(db.database_path))
        return errno == 0 ? failure(change_status::not_regular, 0) : failure(change_status::read_failed);
    locked.replacement.remove_leftovers();
    locked.count = static_cast<std::size_t>(locked.old_file.size) / record_size;
    return body(locked);
}

// Takes the lock, runs the body and gives the lock up again.
change_outcome locked_change(const change_body& body) {
    db_reset_cache();
    change_outcome outcome;
    switch (db.db_file.lock_named(db.database_path, db.waiter)) {
    case open_status::opened: {
        requests_held held;
        try {
            outcome = change_locked(body);
        } catch (const std::bad_alloc&) {
            // The records did not fit in memory; nothing was written.
            outcome = failure(change_status::read_failed, ENOMEM);
        }
        // The lock goes with the old file's descriptor on success; after a
        // failure it is given up here, before a message waits for a key.
        db.db_file.unlock();
        break;
    }
    case open_status::not_regular:
        outcome = failure(change_status::not_regular, 0);
        break;
    case open_status::given_up:
        outcome = failure(change_status::lock_given_up, 0);
        break;
    case open_status::failed:
        outcome = failure(change_status::no_database);
        break;
    }
    db_reset_cache();
    return outcome;
}

// Where the record goes among the file's records without the one at
// `skipped` (none when it is past the end): db_insertion_place's backward
// scan, in the file's numbering. None on a read error.
std::optional<std::size_t> place_in_file(std::size_t count, const device_record& record, std::size_t skipped) {
    record_blocks blocks(change_block_records);
    std::size_t place = count;
    for (; place > 0; --place) {
        if (place - 1 == skipped) continue;
        const device_record* before = blocks.at(place - 1, true);
        if (before == nullptr) return std::nullopt;
        if (db_compare_keys(*before, record) < 0) break;
    }
    return place;
}

// The place of the stored record: the index the picker gave, when it
// still holds the same bytes, else the first record that does; count when
// none does, none on a read error.
std::optional<std::size_t> find_stored(std::size_t count, int index, const device_record& stored) {
    auto same = [&stored](const device_record& record) {
        return std::memcmp(&record, &stored, sizeof stored) == 0;
    };
    if (index >= 0 && static_cast<std::size_t>(index) < count) {
        device_record at_index;
        if (!db.db_file.read_exactly(byte_of(static_cast<std::size_t>(index)), &at_index, sizeof at_index))
            return std::nullopt;
        if (same(at_index)) return static_cast<std::size_t>(index);
    }
    record_blocks blocks(change_block_records);
    for (std::size_t place = 0; place < count; ++place) {
        const device_record* record = blocks.at(place, false);
        if (record == nullptr) return std::nullopt;
        if (same(*record)) return place;
    }
    return count;
}

// The file's records [first, end) without the one at `skipped`, as pieces.
void add_records(std::vector<file_piece>& pieces, std::size_t first, std::size_t end, std::size_t skipped) {
    auto add = [&pieces](std::size_t from, std::size_t to) {
        if (to > from) pieces.push_back({nullptr, byte_of(from), (to - from) * record_size});
    };
    if (skipped >= first && skipped < end) {
        add(first, skipped);
        add(skipped + 1, end);
    } else {
        add(first, end);
    }
}

// A change of one record: the stored one (found by its bytes) removed, or
// none; the added one put at its sorted place, or none. The new file is
// written from the old one's bytes around them.
record_change change_record(int index, const device_record* stored, const device_record* added) {
    record_change change;
    change.outcome = locked_change([&](const locked_database& locked) {
        constexpr std::size_t none = SIZE_MAX;
        std::size_t removed = none;
        if (stored != nullptr) {
            std::optional<std::size_t> found = find_stored(locked.count, index, *stored);
            if (!found) return failure(change_status::read_failed);
            if (*found == locked.count) return failure(change_status::not_stored, 0);
            removed = *found;
        }
        std::vector<file_piece> pieces;
        if (added == nullptr) {
            add_records(pieces, 0, locked.count, removed);
        } else {
            std::optional<std::size_t> place = place_in_file(locked.count, *added, removed);
            if (!place) return failure(change_status::read_failed);
            add_records(pieces, 0, *place, removed);
            pieces.push_back({added, 0, sizeof *added});
            add_records(pieces, *place, locked.count, removed);
            change.record_byte = byte_of(*place - (removed < *place ? 1 : 0));
        }
        return store(locked, pieces);
    });
    return change;
}

// The whole records read into a list, changed by the edit and stored.
change_outcome change_whole(const locked_database& locked, const record_edit& edit) {
    record_list records;
    records.reserve(locked.count + 1);
    records.resize(locked.count);
    if (!db.db_file.read_exactly(0, records.data(), locked.count * record_size))
        return failure(change_status::read_failed);
    if (!edit(records)) return failure(change_status::not_stored, 0);
    const file_piece whole{records.data(), 0, records.size() * record_size};
    return store(locked, std::span(&whole, 1));
}

// The pieces of a merged file, each joined to the one before when it
// follows on from it (in the old file, or in memory).
class merged_pieces {
public:
    void add_old(std::size_t first, std::size_t end) {
        if (end <= first) return;
        if (!pieces_.empty() && pieces_.back().bytes == nullptr &&
            pieces_.back().offset + static_cast<long>(pieces_.back().size) == byte_of(first)) {
            pieces_.back().size += (end - first) * record_size;
            return;
        }
        pieces_.push_back({nullptr, byte_of(first), (end - first) * record_size});
    }
    void add_new(const device_record& record) {
        if (!pieces_.empty() && pieces_.back().bytes != nullptr &&
            static_cast<const char*>(pieces_.back().bytes) + pieces_.back().size ==
                reinterpret_cast<const char*>(&record)) {
            pieces_.back().size += record_size;
            return;
        }
        pieces_.push_back({&record, 0, record_size});
    }
    std::span<const file_piece> pieces() const { return pieces_; }

private:
    std::vector<file_piece> pieces_;
};

// The merge of sorted records into the file's: the pieces of the new file,
// built while the file is read forward once.
class sorted_merge {
public:
    sorted_merge(std::span<const device_record> sorted, const merge_choice& choose)
        : sorted_(sorted), choose_(choose) {}

    // Places the runs whose keys are not greater than the file's record at
    // the place.
    void before(const device_record& stored, std::size_t place) {
        while (next_ < sorted_.size()) {
            const int order = db_compare_keys(sorted_[next_], stored);
            if (order > 0) return;
            place_run(place, order == 0);
        }
    }
    // Places the runs left after the file's last record.
    void after_all(std::size_t count) {
        while (next_ < sorted_.size()) place_run(count, false);
        pieces_.add_old(copied_, count);
    }
    bool stores() const { return stores_; }
    std::span<const file_piece> pieces() const { return pieces_.pieces(); }

private:
    // The run from next_ on, before the file's record at the place, which
    // is of the run's key when in_file.
    void place_run(std::size_t place, bool in_file) {
        std::size_t end = next_ + 1;
        while (end < sorted_.size() && db_compare_keys(sorted_[end], sorted_[next_]) == 0) ++end;
        if (const std::optional<std::size_t> chosen = choose_(next_, end, in_file)) {
            pieces_.add_old(copied_, place);
            pieces_.add_new(sorted_[next_ + *chosen]);
            copied_ = in_file ? place + 1 : place;
            stores_ = true;
        }
        next_ = end;
    }

    std::span<const device_record> sorted_;
    const merge_choice& choose_;
    merged_pieces pieces_;
    std::size_t next_ = 0;    // the first record of the next run
    std::size_t copied_ = 0;  // the file's records before it are in the pieces
    bool stores_ = false;
};

// The first record from first to end that holds the word, or -1; reading
// stops at the first record that cannot be read.
int find_in_range(record_blocks& blocks, std::size_t first, std::size_t end, block_search& search) {
    for (std::size_t at = first; at < end;) {
        if (!blocks.load(at, std::min(end - at, search_block_records)) || blocks.end() == at) return -1;
        const std::size_t loaded = blocks.end() - at;
        const std::size_t found = search.first_holding(blocks.data(), loaded);
        if (found < loaded) return static_cast<int>(at + found);
        at += loaded;
    }
    return -1;
}

}  // namespace

bool db_open() { return db_open_file(program_database); }

bool db_open_file(std::string_view path) {
    db.database_path = path;
    db_reset_cache();
    return open_database();
}

const std::string& db_file_name() { return db.database_path; }

open_failure db_open_failure() { return db.last_open_failure; }

std::string open_failure::cause() const {
    if (not_regular) return "not a regular file";
    return error != 0 ? std::strerror(error) : "";
}

void db_refresh() {
    if (db.db_file.is_named_by(db.database_path)) return;
    db_reset_cache();
    // The file as it was stays open when its name now stands for none.
    data_file kept = std::move(db.db_file);
    if (!open_database()) db.db_file = std::move(kept);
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

bool change_outcome::made() const {
    return status == change_status::done || status == change_status::reopen_failed;
}

bool change_outcome::disk_full() const {
    return error == ENOSPC || error == EDQUOT || error == EFBIG;
}

std::string change_outcome::cause() const {
    if (status == change_status::not_regular) return "not a regular file";
    return error != 0 ? std::strerror(error) : "";
}

void db_set_lock_waiter(lock_waiter waiter) { db.waiter = std::move(waiter); }

change_outcome db_change(const record_edit& edit) {
    return locked_change([&edit](const locked_database& locked) { return change_whole(locked, edit); });
}

std::size_t db_insertion_place(std::span<const device_record> records, const device_record& record) {
    std::size_t place = records.size();
    while (place > 0 && db_compare_keys(records[place - 1], record) >= 0) --place;
    return place;
}

record_change db_insert(const device_record& record) { return change_record(-1, nullptr, &record); }

record_change db_replace(int index, const device_record& stored, const device_record& edited) {
    return change_record(index, &stored, &edited);
}

record_change db_delete(int index, const device_record& stored) { return change_record(index, &stored, nullptr); }

change_outcome db_delete_at(std::size_t index, device_record& removed, std::size_t& count) {
    return locked_change([&](const locked_database& locked) {
        count = locked.count;
        if (index >= locked.count) return failure(change_status::not_stored, 0);
        if (!db.db_file.read_exactly(byte_of(index), &removed, sizeof removed))
            return failure(change_status::read_failed);
        std::vector<file_piece> pieces;
        add_records(pieces, 0, locked.count, index);
        return store(locked, pieces);
    });
}

change_outcome db_delete_matching(std::string_view upper_word, std::vector<numbered_record>& found) {
    return locked_change([&](const locked_database& locked) {
        found.clear();
        record_blocks blocks(change_block_records);
        for (std::size_t at = 0; at < locked.count; at = blocks.end()) {
            if (!blocks.load(at, locked.count - at)) return failure(change_status::read_failed);
            if (blocks.end() == at) return failure(change_status::read_failed, EIO);  // shorter than it was
            for (std::size_t i = at; i < blocks.end(); ++i)
                if (const device_record& record = blocks.data()[i - at]; record_contains(record, upper_word))
                    found.push_back({i, record});
        }
        if (found.size() != 1) return failure(change_status::not_stored, 0);
        std::vector<file_piece> pieces;
        add_records(pieces, 0, locked.count, found.front().index);
        return store(locked, pieces);
    });
}

change_outcome db_merge(std::span<const device_record> sorted, const merge_choice& choose,
                        const record_edit& unsorted_edit) {
    return locked_change([&](const locked_database& locked) {
        sorted_merge merge(sorted, choose);
        record_blocks blocks(change_block_records);
        device_record last;  // the record before the block read
        for (std::size_t at = 0; at < locked.count; at = blocks.end()) {
            if (!blocks.load(at, locked.count - at)) return failure(change_status::read_failed);
            if (blocks.end() == at) return failure(change_status::read_failed, EIO);  // shorter than it was
            const device_record* records = blocks.data();
            for (std::size_t i = 0; i < blocks.end() - at; ++i) {
                if (db_compare_keys(i == 0 ? (at == 0 ? records[0] : last) : records[i - 1], records[i]) > 0)
                    return change_whole(locked, unsorted_edit);
                merge.before(records[i], at + i);
            }
            last = records[blocks.end() - at - 1];
        }
        merge.after_all(locked.count);
        if (!merge.stores()) return failure(change_status::not_stored, 0);
        return store(locked, merge.pieces());
    });
}

change_outcome db_fill_empty(const file_replacement::filler& fill) {
    return locked_change([&](const locked_database& locked) {
        if (locked.count != 0) return failure(change_status::not_stored, 0);
        return replacement_outcome(locked.replacement.replace_with(
            db.db_file, locked.old_file, db_backup_name(locked.replacement.name()), fill));
    });
}

int db_find_next(int after, std::string_view upper_word) {
    const int count = db_record_count();
    if (count == 0) return -1;
    const std::size_t start = static_cast<std::size_t>(std::clamp(after + 1, 0, count));
    // Every record holds the empty word.
    if (upper_word.empty()) return start < static_cast<std::size_t>(count) ? static_cast<int>(start) : 0;
    // No field is longer than the product.
    if (upper_word.size() > sizeof(device_record::product)) return -1;
    record_blocks blocks(search_block_records);
    block_search search(upper_word, db.vectors);
    int found = find_in_range(blocks, start, static_cast<std::size_t>(count), search);
    if (found < 0) found = find_in_range(blocks, 0, start, search);
    return found;
}

bool db_use_search_vectors(search_vectors vectors) {
    if (!processor_has(vectors)) return false;
    db.vectors = vectors;
    return true;
}

cache_reads db_cache_reads() { return db.reads; }

}  // namespace harnex
