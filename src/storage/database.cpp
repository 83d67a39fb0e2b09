// The device database: reads through the 20-record cache, the search's own
// forward reads of whole blocks, the command line's reads by record and by
// block, the import, and the one write path, which works under an
// exclusive lock and has the platform put a complete new file in the old
// one's place, keeping the old one as the backup.
#include "storage/database.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>
#include <new>
#include <optional>
#include <span>
#include <system_error>
#include <thread>
#include <vector>

#include "domain/block_search.h"
#include "domain/record_search.h"
#include "platform/signals.h"
#include "util/test_seams.h"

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
    file_error last_open_failure;
    search_vectors vectors = widest_vectors();
};

database_state db;

bool open_database(file_access access = file_access::read_write) {
    const file_result<> opened = db.db_file.open(db.database_path, access);
    db.last_open_failure = opened ? file_error{} : opened.error();
    return opened.ok();
}

// The database file, opened again when an earlier reopening failed.
bool database_ready() { return db.db_file.is_open() || open_database(); }

// One read of at most a cache's worth of whole records.
void refill(int first) {
    db.cache_first = first;
    db.cache_end = first;
    if (!database_ready()) return;
    const file_result<std::size_t> got = db.db_file.read_at(
        static_cast<long>(first) * static_cast<long>(record_size), db.record_cache.data(), sizeof db.record_cache);
    if (got) db.cache_end = first + static_cast<int>(*got / record_size);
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
        const file_result<std::size_t> got =
            db.db_file.read_at(byte_of(first), buffer_.get(), std::min(count, capacity_) * record_size);
        if (!got) {
            errno = got.error().error;
            return false;
        }
        end_ = first + *got / record_size;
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

change_outcome outcome_of(change_status status, file_error failure = {}) {
    change_outcome outcome;
    outcome.status = status;
    outcome.failure = failure;
    return outcome;
}
change_outcome failure(file_error error) { return outcome_of(change_status::failed, error); }
// A read that failed, with the errno it left.
change_outcome read_failure(int error = errno) { return failure({file_step::read, error}); }
change_outcome nothing_stored() { return outcome_of(change_status::not_stored); }

// The database as a change finds it, with the lock held.
struct locked_database {
    file_status old_file;
    file_replacement replacement;
    std::size_t count = 0;  // whole records; a stray piece at the end is dropped
};

// What a replacement of the database's file came to; once made, the new
// file is opened.
change_outcome replacement_outcome(const file_result<>& replaced, const std::optional<unsigned>& other_group) {
    change_outcome outcome;
    outcome.other_group = other_group;
    if (!replaced) {
        if (!replaced.error().after_replacement()) return failure(replaced.error());
        outcome.warning = replaced.error();
    }
    if (!open_database()) {
        outcome.status = change_status::reopen_failed;
        outcome.failure = db.last_open_failure;
    }
    return outcome;
}

// Puts the pieces in the database's place and opens the new file.
change_outcome store(const locked_database& locked, std::span<const file_piece> pieces) {
    std::optional<unsigned> other_group;
    const file_result<> replaced = locked.replacement.replace(
        db.db_file, locked.old_file, db_backup_name(locked.replacement.name()), pieces, other_group);
    return replacement_outcome(replaced, other_group);
}

using change_body = std::function<change_outcome(const locked_database&)>;

// The change with the lock held.
change_outcome change_locked(const change_body& body) {
    locked_database locked;
    const file_result<file_status> status = db.db_file.status();
    if (!status) return failure(status.error());
    locked.old_file = *status;
    if (const file_result<> resolved = locked.replacement.resolve(db.database_path); !resolved)
        return failure(resolved.error());
    locked.replacement.remove_leftovers();
    locked.count = static_cast<std::size_t>(locked.old_file.size) / record_size;
    return body(locked);
}

// Takes the lock, runs the body and gives the lock up again.
change_outcome locked_change(const lock_waiter& waiter, const change_body& body) {
    db_reset_cache();
    change_outcome outcome;
    if (const file_result<> locked = db.db_file.lock_named(db.database_path, waiter); !locked) {
        outcome = failure(locked.error());
    } else {
        requests_held held;
        try {
            outcome = change_locked(body);
        } catch (const std::bad_alloc&) {
            // The records did not fit in memory; nothing was written.
            outcome = read_failure(ENOMEM);
        }
        // The lock goes with the old file's descriptor on success; after a
        // failure it is given up here, before a message waits for a key.
        db.db_file.unlock();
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
        if (const file_result<> read = db.db_file.read_exactly(byte_of(static_cast<std::size_t>(index)), &at_index,
                                                               sizeof at_index);
            !read) {
            errno = read.error().error;
            return std::nullopt;
        }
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
record_change change_record(int index, const device_record* stored, const device_record* added,
                            const lock_waiter& waiter) {
    record_change change;
    change.outcome = locked_change(waiter, [&](const locked_database& locked) {
        constexpr std::size_t none = SIZE_MAX;
        std::size_t removed = none;
        if (stored != nullptr) {
            std::optional<std::size_t> found = find_stored(locked.count, index, *stored);
            if (!found) return read_failure();
            if (*found == locked.count) return nothing_stored();
            removed = *found;
        }
        std::vector<file_piece> pieces;
        if (added == nullptr) {
            add_records(pieces, 0, locked.count, removed);
        } else {
            std::optional<std::size_t> place = place_in_file(locked.count, *added, removed);
            if (!place) return read_failure();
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
    if (const file_result<> read = db.db_file.read_exactly(0, records.data(), locked.count * record_size); !read)
        return failure(read.error());
    if (!edit(records)) return nothing_stored();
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


// The merge of sorted records into the file's, read forward in blocks; the
// whole-list edit instead for a file whose records are out of order.
change_outcome merge_locked(const locked_database& locked, std::span<const device_record> sorted,
                            const merge_choice& choose, const record_edit& unsorted_edit) {
    sorted_merge merge(sorted, choose);
    record_blocks blocks(change_block_records);
    device_record last;  // the record before the block read
    for (std::size_t at = 0; at < locked.count; at = blocks.end()) {
        if (!blocks.load(at, locked.count - at)) return read_failure();
        if (blocks.end() == at) return read_failure(EIO);  // shorter than it was
        const device_record* records = blocks.data();
        for (std::size_t i = 0; i < blocks.end() - at; ++i) {
            if (db_compare_keys(i == 0 ? (at == 0 ? records[0] : last) : records[i - 1], records[i]) > 0)
                return change_whole(locked, unsorted_edit);
            merge.before(records[i], at + i);
        }
        last = records[blocks.end() - at - 1];
    }
    merge.after_all(locked.count);
    if (!merge.stores()) return nothing_stored();
    return store(locked, merge.pieces());
}

// The records an import hands over while its text is read, written to the
// new file by one writer thread in turn, so that no part waits for
// another's write (the file takes one write at a time). A second thread
// lets the disk begin on what is written every megabyte, so that the
// writes never wait for the disk's requests. Without threads to write on,
// each part writes its own, and the disk begins at the flush.
class early_records final : public import_sink {
public:
    explicit early_records(const new_file& file) : file_(file) {
#ifdef HARNEX_TEST_SEAMS
        if (test_seams::threads_refused) return;
#endif
        try {
            writer_ = std::thread([this] { write_in_turn(); });
            starter_ = std::thread([this] { start_flushes(); });
        } catch (const std::system_error&) {
        }
    }
    early_records(const early_records&) = delete;
    early_records& operator=(const early_records&) = delete;
    ~early_records() { static_cast<void>(finish()); }

    void write(std::size_t first, std::span<const device_record> records) override {
        const piece next{byte_of(first), {reinterpret_cast<const char*>(records.data()), records.size_bytes()}};
        if (!writer_.joinable()) {
            write_piece(next);
            return;
        }
        {
            const std::lock_guard<std::mutex> held(mutex_);
            pending_.push_back(next);
        }
        work_.notify_all();
    }

    // Waits for every write: why one failed, if one did.
    file_result<> finish() {
        {
            const std::lock_guard<std::mutex> held(mutex_);
            closed_ = true;
        }
        work_.notify_all();
        if (writer_.joinable()) writer_.join();
        if (starter_.joinable()) starter_.join();
        const std::lock_guard<std::mutex> held(mutex_);
        if (failure_) return *failure_;
        return {};
    }

private:
    // How many bytes are written before the disk is asked to begin on them.
    static constexpr std::size_t flush_start_bytes = std::size_t{1} << 20;

    struct piece {
        long offset;
        std::string_view bytes;
    };

    void write_in_turn() {
        std::unique_lock<std::mutex> held(mutex_);
        for (;;) {
            work_.wait(held, [this] { return closed_ || !pending_.empty(); });
            if (pending_.empty()) return;
            const piece next = pending_.front();
            pending_.pop_front();
            held.unlock();
            write_piece(next);
            held.lock();
        }
    }

    void write_piece(const piece& next) {
        if (failed_) return;
        const file_result<> written = file_.write_at(next.offset, next.bytes);
        bool start = false;
        {
            const std::lock_guard<std::mutex> held(mutex_);
            if (!written) {
                failure_ = written.error();
                failed_ = true;
                return;
            }
            unflushed_ += next.bytes.size();
            start = unflushed_ >= flush_start_bytes;
        }
        if (start && starter_.joinable()) work_.notify_all();
    }

    void start_flushes() {
        std::unique_lock<std::mutex> held(mutex_);
        for (;;) {
            work_.wait(held, [this] { return closed_ || unflushed_ >= flush_start_bytes; });
            if (unflushed_ < flush_start_bytes) return;
            unflushed_ = 0;
            held.unlock();
            file_.start_flush(0, 0);
            held.lock();
        }
    }

    const new_file& file_;
    std::thread writer_;
    std::thread starter_;
    std::mutex mutex_;
    std::condition_variable work_;  // a piece to write, enough to flush, or the end
    std::deque<piece> pending_;
    std::size_t unflushed_ = 0;  // written since the disk last began
    bool closed_ = false;
    std::atomic<bool> failed_ = false;
    std::optional<file_error> failure_;
};

// The choice of an import among a run of records of one key: the first is
// stored unless the file holds the key; the others, and that first when it
// does, are skipped, or with replace each replaces the one before it.
merge_choice import_choice(std::vector<import_action>& actions, bool replace) {
    return [&actions, replace](std::size_t first, std::size_t end, bool in_file) {
        bool stored = in_file;
        std::optional<std::size_t> winner;
        for (std::size_t k = first; k < end; ++k) {
            if (!stored) {
                actions[k] = import_action::stored;
                stored = true;
            } else if (!replace) {
                actions[k] = import_action::skipped;
                continue;
            } else {
                actions[k] = import_action::replaced;
            }
            winner = k - first;
        }
        return winner;
    };
}

// The records put in one by one, in the text's order, each placed by a
// search from the end: for a file whose records are out of order, where
// only this gives each record the place the program's own insertion gives
// it.
record_edit one_by_one(std::span<const device_record> sorted, std::span<const std::uint32_t> places,
                       std::vector<import_action>& actions, bool replace) {
    return [=, &actions](record_list& records) {
        bool stores = false;
        const std::size_t count = places.empty() ? sorted.size() : places.size();
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t place = places.empty() ? i : places[i];
            if (place >= sorted.size()) continue;
            const device_record& record = sorted[place];
            const auto same = std::find_if(records.begin(), records.end(), [&](const device_record& r) {
                return db_compare_keys(r, record) == 0;
            });
            if (same != records.end() && !replace) {
                actions[place] = import_action::skipped;
                continue;
            }
            actions[place] = same != records.end() ? import_action::replaced : import_action::stored;
            stores = true;
            if (same != records.end()) records.erase(same);
            records.insert(records.begin() + static_cast<std::ptrdiff_t>(db_insertion_place(records, record)),
                           record);
        }
        return stores;
    };
}

// The records to store as the bytes of a new database: the chosen record
// of each run of one key, joined where they follow one another.
std::vector<std::string_view> chosen_pieces(std::span<const device_record> sorted, const merge_choice& choose) {
    sorted_merge merge(sorted, choose);
    merge.after_all(0);
    std::vector<std::string_view> pieces;
    for (const file_piece& piece : merge.pieces())
        pieces.emplace_back(static_cast<const char*>(piece.bytes), piece.size);
    return pieces;
}

}  // namespace

// Where the database stood when the import began, and what it holds for
// the records to go to.
struct db_import::state {
    enum class where { none, unopened, with_records, locked } where = where::with_records;
    lock_waiter waiter;
    std::optional<change_outcome> refusal;
    std::optional<requests_held> held;  // while the lock is
    locked_database locked;
    std::unique_ptr<new_file> file;
    std::unique_ptr<early_records> sink;  // writes to file
    std::optional<unsigned> other_group;  // of the new file, when it could not keep the old one's
    bool placed = false;  // the file is the database now

    // Waits for the sink's writes: whether the file holds all the records.
    bool file_complete(bool all_in_sink) {
        if (!sink) return false;
        const bool written = sink->finish().ok();
        return written && all_in_sink;
    }
    void drop_file() {
        sink.reset();
        file.reset();
    }
    // The new file that the records can go to.
    void take_file(std::unique_ptr<new_file> made) {
        file = std::move(made);
        sink = std::make_unique<early_records>(*file);
    }
    void unlock() {
        if (!held) return;
        db.db_file.unlock();
        held.reset();
    }
    ~state() {
        drop_file();
        unlock();
        db_reset_cache();
    }

    void lock_empty();
    change_outcome store_locked(std::span<const device_record> sorted, bool complete, const merge_choice& choose,
                                const record_edit& edit);
    change_outcome store_into_none(std::span<const device_record> sorted, bool complete,
                                   const merge_choice& choose, const record_edit& edit);
};

// The empty database locked, with a new file beside it.
void db_import::state::lock_empty() {
    where = where::locked;
    if (const file_result<> taken = db.db_file.lock_named(db.database_path, waiter); !taken) {
        refusal = failure(taken.error());
        return;
    }
    held.emplace();
    const file_result<file_status> status = db.db_file.status();
    file_result<> resolved = status ? locked.replacement.resolve(db.database_path) : file_result<>(status.error());
    if (!resolved) {
        refusal = failure(resolved.error());
        unlock();
        return;
    }
    locked.old_file = *status;
    locked.replacement.remove_leftovers();
    locked.count = static_cast<std::size_t>(locked.old_file.size) / record_size;
    // Another program may have filled it before the lock was taken.
    if (locked.count != 0) return;
    file_result<std::unique_ptr<new_file>> made = locked.replacement.make_new(locked.old_file, other_group);
    if (!made) {
        refusal = failure(made.error());
        unlock();
        return;
    }
    take_file(std::move(*made));
}

change_outcome db_import::state::store_locked(std::span<const device_record> sorted, bool complete,
                                              const merge_choice& choose, const record_edit& edit) {
    try {
        if (!complete || locked.count != 0) {
            drop_file();
            return merge_locked(locked, sorted, choose, edit);
        }
        if (const file_result<> flushed = file->flush(); !flushed)
            return failure({file_step::write, flushed.error().error});
        const change_outcome outcome = replacement_outcome(
            locked.replacement.put_in_place(*file, db.db_file, locked.old_file,
                                            db_backup_name(locked.replacement.name())),
            other_group);
        placed = outcome.made();
        return outcome;
    } catch (const std::bad_alloc&) {
        // The records did not fit in memory; nothing was written.
        return read_failure(ENOMEM);
    }
}

// Where the database's name stood for no file: the new file linked into
// place. When another program made the database meanwhile, the records go
// into that one as a change of it.
change_outcome db_import::state::store_into_none(std::span<const device_record> sorted, bool complete,
                                                 const merge_choice& choose, const record_edit& edit) {
    const std::string& path = db.database_path;
    file_result<> linked;
    if (complete) {
        linked = file->flush();
        if (linked) linked = file->place_as(path);
    } else {
        drop_file();
        const std::vector<std::string_view> pieces = chosen_pieces(sorted, choose);
        if (pieces.empty()) return nothing_stored();
        linked = create_whole_file(path, pieces);
    }
    drop_file();
    if (linked) {
        placed = complete;
        if (!open_database()) return outcome_of(change_status::reopen_failed, db.last_open_failure);
        return {};
    }
    if (linked.error().step != file_step::exists) return failure(linked.error());
    if (!open_database()) return outcome_of(change_status::unopened, db.last_open_failure);
    return db_merge(sorted, choose, edit, waiter);
}

db_import::db_import(const lock_waiter& waiter) : state_(std::make_unique<state>()) {
    state& now = *state_;
    now.waiter = waiter;
    db_reset_cache();
    if (!db.db_file.is_open() && name_is_free(db.database_path)) {
        now.where = state::where::none;
        if (auto made = std::make_unique<new_file>(db.database_path); made->is_open()) now.take_file(std::move(made));
    } else if (!database_ready()) {
        now.where = state::where::unopened;
    } else if (db_record_count() == 0) {
        now.lock_empty();
    }
}

db_import::~db_import() = default;

std::optional<change_outcome> db_import::refusal() const { return state_->refusal; }

bool db_import::stored_as_given() const { return state_->placed; }

import_sink* db_import::sink() { return state_->sink.get(); }

change_outcome db_import::store(std::span<const device_record> sorted, std::span<const std::uint32_t> places,
                                bool all_in_sink, bool replace, std::vector<import_action>& actions) {
    state& now = *state_;
    if (now.refusal) return *now.refusal;
    actions.assign(sorted.size(), import_action::stored);
    const merge_choice choose = import_choice(actions, replace);
    const record_edit edit = one_by_one(sorted, places, actions, replace);
    const bool complete = now.file_complete(all_in_sink);
    change_outcome outcome;
    switch (now.where) {
    case state::where::none:
        outcome = now.store_into_none(sorted, complete, choose, edit);
        break;
    case state::where::unopened:
        outcome = outcome_of(change_status::unopened, db.last_open_failure);
        break;
    case state::where::with_records:
        outcome = db_merge(sorted, choose, edit, now.waiter);
        break;
    case state::where::locked:
        outcome = now.store_locked(sorted, complete, choose, edit);
        now.unlock();
        break;
    }
    db_reset_cache();
    return outcome;
}


bool db_open() { return db_open_file(program_database); }

bool db_open_file(std::string_view path, file_access access) {
    db.database_path = path;
    db_reset_cache();
    return open_database(access);
}

const std::string& db_file_name() { return db.database_path; }

file_error db_open_failure() { return db.last_open_failure; }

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
    const file_result<long> length = db.db_file.length();
    if (!length) return 0;
    return static_cast<int>(std::min<long>(*length / static_cast<long>(record_size), INT_MAX));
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
    return failure.error == ENOSPC || failure.error == EDQUOT || failure.error == EFBIG;
}

change_outcome db_change(const record_edit& edit, const lock_waiter& waiter) {
    return locked_change(waiter, [&edit](const locked_database& locked) { return change_whole(locked, edit); });
}

std::size_t db_insertion_place(std::span<const device_record> records, const device_record& record) {
    std::size_t place = records.size();
    while (place > 0 && db_compare_keys(records[place - 1], record) >= 0) --place;
    return place;
}

record_change db_insert(const device_record& record, const lock_waiter& waiter) {
    return change_record(-1, nullptr, &record, waiter);
}

record_change db_replace(int index, const device_record& stored, const device_record& edited,
                         const lock_waiter& waiter) {
    return change_record(index, &stored, &edited, waiter);
}

record_change db_delete(int index, const device_record& stored, const lock_waiter& waiter) {
    return change_record(index, &stored, nullptr, waiter);
}

change_outcome db_delete_at(std::size_t index, device_record& removed, std::size_t& count,
                            const lock_waiter& waiter) {
    return locked_change(waiter, [&](const locked_database& locked) {
        count = locked.count;
        if (index >= locked.count) return nothing_stored();
        if (const file_result<> read = db.db_file.read_exactly(byte_of(index), &removed, sizeof removed); !read)
            return failure(read.error());
        std::vector<file_piece> pieces;
        add_records(pieces, 0, locked.count, index);
        return store(locked, pieces);
    });
}

change_outcome db_delete_matching(std::string_view upper_word, std::vector<numbered_record>& found,
                                  const lock_waiter& waiter) {
    return locked_change(waiter, [&](const locked_database& locked) {
        found.clear();
        const file_result<std::size_t> read =
            db_each_block(locked.count, [&](std::span<const device_record> block, std::size_t first) {
                for (std::size_t i = 0; i < block.size(); ++i)
                    if (record_contains(block[i], upper_word)) found.push_back({first + i, block[i]});
            });
        if (!read) return failure(read.error());
        if (*read != locked.count) return read_failure(EIO);  // shorter than it was
        if (found.size() != 1) return nothing_stored();
        std::vector<file_piece> pieces;
        add_records(pieces, 0, locked.count, found.front().index);
        return store(locked, pieces);
    });
}

change_outcome db_merge(std::span<const device_record> sorted, const merge_choice& choose,
                        const record_edit& unsorted_edit, const lock_waiter& waiter) {
    return locked_change(waiter, [&](const locked_database& locked) {
        return merge_locked(locked, sorted, choose, unsorted_edit);
    });
}

file_result<long> db_file_bytes() { return db.db_file.length(); }

file_result<std::size_t> db_read_records(std::size_t first, std::size_t count, device_record* records) {
    const file_result<std::size_t> got = db.db_file.read_at(byte_of(first), records, count * record_size);
    if (!got) return got.error();
    return *got / record_size;
}

file_result<std::size_t> db_each_block(std::size_t count, const record_block_visitor& visit) {
    // About 1 MiB of records: large reads, a small buffer.
    constexpr std::size_t block_records = (std::size_t{1} << 20) / record_size;
    const auto block = std::make_unique_for_overwrite<device_record[]>(std::min(block_records, count));
    for (std::size_t first = 0; first < count; first += block_records) {
        const std::size_t wanted = std::min(block_records, count - first);
        const file_result<std::size_t> got = db_read_records(first, wanted, block.get());
        if (!got) return got.error();
        if (*got != wanted) return first + *got;
        visit(std::span<const device_record>(block.get(), wanted), first);
    }
    return count;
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
