// The device database: reads through the 20-record cache, and the one
// write path, which reads the whole records under an exclusive lock, lets
// the caller edit them, keeps the old file as the backup and renames a
// complete new file over the database, so that a failure or a kill at any
// moment leaves either the old file or the complete new one.
#include "storage/database.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <random>
#include <utility>

#include "platform/signals.h"
#include "console/console.h"
#include "console/windows.h"
#include "util/strings.h"

namespace harnex {
namespace {

constexpr const char* program_database = "database.dat";

constexpr const char* seek_error = "\r\nDisk error -- seeking file.\r\nHit any key\r\n";
constexpr const char* reopen_error = "\r\nDisk error -- reopening file.\r\nHit any key\r\n";
constexpr const char* move_disk_full = "\r\n\a\aERROR:  DISK FULL\r\n";
constexpr const char* new_record_disk_full = "\r\n\aERROR:  DISK FULL\r\n";
constexpr const char* hit_any_key = "Hit any key";
constexpr const char* changed_meanwhile =
    "\r\nThis device was changed or removed meanwhile; nothing was stored.\r\nHit any key\r\n";

// The new files of a change are named after the database with this and six
// letters of mkostemp after it.
constexpr std::string_view new_file_infix = ".new-";
constexpr std::size_t unique_letters = 6;

class file_descriptor {
public:
    file_descriptor() = default;
    explicit file_descriptor(int fd) : fd_(fd) {}
    file_descriptor(const file_descriptor&) = delete;
    file_descriptor& operator=(const file_descriptor&) = delete;
    ~file_descriptor() { reset(); }

    int get() const { return fd_; }
    bool is_open() const { return fd_ >= 0; }
    // Takes the new descriptor, then closes the old one.
    void reset(int fd = -1) {
        int old = std::exchange(fd_, fd);
        if (old >= 0) ::close(old);
    }
    // Closes and reports whether the close succeeded.
    bool close() { return ::close(std::exchange(fd_, -1)) == 0; }

private:
    int fd_ = -1;
};

std::array<device_record, cache_records> record_cache;
int cache_first = 0;
int cache_end = 0;
int cache_last = 0;
cache_reads reads{0, 0, 0};

std::string database_path = program_database;
file_descriptor db_file;

bool open_database() {
    db_file.reset(::open(database_path.c_str(), O_RDWR | O_CLOEXEC));
    return db_file.is_open();
}

// The database stream, opened again when an earlier reopening failed.
bool database_ready() { return db_file.is_open() || open_database(); }

// One seek and one read of at most a cache's worth of whole records.
void refill(int first) {
    cache_first = first;
    cache_end = first;
    if (!database_ready()) return;
    if (::lseek(db_file.get(), static_cast<off_t>(first) * record_size, SEEK_SET) < 0) return;
    ssize_t got = ::read(db_file.get(), record_cache.data(), sizeof record_cache);
    if (got > 0) cache_end = first + static_cast<int>(static_cast<std::size_t>(got) / record_size);
    reads = {reads.count + 1, cache_first, cache_end};
}

bool same_file(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Takes the exclusive lock on the database. When another copy of the
// program replaced the file while this one waited, the new file is opened
// (which drops the lock on the old one) and locked instead. Where the file
// system has no locks, the change goes on without one.
bool lock_current_database() {
    for (;;) {
        if (!database_ready()) return false;
        while (::flock(db_file.get(), LOCK_EX) != 0 && errno == EINTR) {
        }
        struct stat open_file {};
        struct stat named_file {};
        if (::fstat(db_file.get(), &open_file) == 0 &&
            ::stat(database_path.c_str(), &named_file) == 0 && same_file(open_file, named_file))
            return true;
        if (!open_database()) return false;
    }
}

// The file that the database's name stands for, after any symbolic links:
// its folder and its name there.
struct named_file {
    std::string folder;
    std::string name;

    std::string path() const { return folder + "/" + name; }
    std::string backup_path() const { return folder + "/" + db_backup_name(name); }
    std::string new_file_pattern() const {
        return path() + std::string(new_file_infix) + std::string(unique_letters, 'X');
    }
};

struct memory_releaser {
    void operator()(char* memory) const { std::free(memory); }
};
struct folder_closer {
    void operator()(DIR* folder) const { ::closedir(folder); }
};

bool resolve_database(named_file& file) {
    std::unique_ptr<char, memory_releaser> real(::realpath(database_path.c_str(), nullptr));
    if (!real) return false;
    std::string path = real.get();
    std::size_t slash = path.rfind('/');
    file.folder = slash == 0 ? "/" : path.substr(0, slash);
    file.name = path.substr(slash + 1);
    return true;
}

bool is_leftover_name(std::string_view entry, std::string_view database_name) {
    std::size_t prefix = database_name.size() + new_file_infix.size();
    return entry.size() == prefix + unique_letters && entry.substr(0, database_name.size()) == database_name &&
           entry.substr(database_name.size(), new_file_infix.size()) == new_file_infix;
}

// Removes the new files that killed changes left beside the database.
// Called with the lock held, so no other change is writing one.
void remove_leftovers(const named_file& file) {
    std::unique_ptr<DIR, folder_closer> folder(::opendir(file.folder.c_str()));
    if (!folder) return;
    while (const dirent* entry = ::readdir(folder.get())) {
        if (!is_leftover_name(entry->d_name, file.name)) continue;
        struct stat leftover {};
        if (::fstatat(::dirfd(folder.get()), entry->d_name, &leftover, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(leftover.st_mode))
            ::unlinkat(::dirfd(folder.get()), entry->d_name, 0);
    }
}

// Reads the whole records of the open file, in as few reads as it takes.
bool read_records(record_list& records, off_t length) {
    std::size_t count = static_cast<std::size_t>(length) / record_size;
    records.reserve(count + 1);
    records.resize(count);
    char* bytes = reinterpret_cast<char*>(records.data());
    std::size_t size = count * record_size;
    for (std::size_t done = 0; done < size;) {
        ssize_t got = ::pread(db_file.get(), bytes + done, size - done, static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            if (got == 0) errno = EIO;  // shorter than it was a moment ago
            return false;
        }
        done += static_cast<std::size_t>(got);
    }
    return true;
}

change_outcome failure(change_status status, int error = errno, long failed_at = -1) {
    return {status, error, failed_at};
}

// A name in the pattern of the new files, so that a killed change's
// leftover is removed like theirs. It is only a candidate: link() and a
// rename that must not replace refuse a name that exists.
std::string link_candidate(const named_file& database) {
    static constexpr std::string_view letters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::minstd_rand random(static_cast<unsigned>(::getpid()) ^
                                   static_cast<unsigned>(std::random_device{}()));
    std::string name = database.new_file_pattern();
    for (std::size_t i = name.size() - unique_letters; i < name.size(); ++i)
        name[i] = letters[random() % letters.size()];
    return name;
}

// A new file beside the database, removed unless renamed into place.
// Where the last backup is a file of its own with the database's owner and
// group, it becomes the new file and is written over: its blocks are used again, instead of a new file's
// being taken and the old backup's freed, which costs as much as writing a
// small database. A change that fails after that has lost the last backup;
// the database itself is untouched.
class new_file {
public:
    new_file(const named_file& database, const struct stat& old_file) {
        if (reuse(database.backup_path(), link_candidate(database), old_file)) return;
        name_ = database.new_file_pattern();
        fd_.reset(::mkostemp(name_.data(), O_CLOEXEC));
        if (!fd_.is_open()) name_.clear();
    }
    new_file(const new_file&) = delete;
    new_file& operator=(const new_file&) = delete;
    ~new_file() {
        fd_.reset();
        if (!name_.empty()) ::unlink(name_.c_str());
    }

    bool is_open() const { return fd_.is_open(); }
    long written() const { return written_; }

    // The owner and group (where the system allows) and the permissions of
    // the old file.
    bool take_owner_and_mode(const struct stat& old_file) {
        struct stat created {};
        if (::fstat(fd_.get(), &created) != 0) return false;
        bool owned_alike = created.st_uid == old_file.st_uid && created.st_gid == old_file.st_gid;
        if (!owned_alike && ::fchown(fd_.get(), old_file.st_uid, old_file.st_gid) != 0 && errno != EPERM)
            return false;
        return ::fchmod(fd_.get(), old_file.st_mode & 07777) == 0;
    }

    bool write(const void* data, std::size_t size) {
        const char* bytes = static_cast<const char*>(data);
        while (size > 0) {
            ssize_t done = ::write(fd_.get(), bytes, size);
            if (done < 0 && errno == EINTR) continue;
            if (done <= 0) {
                if (done == 0) errno = EIO;
                return false;
            }
            bytes += done;
            written_ += done;
            size -= static_cast<std::size_t>(done);
        }
        return true;
    }

    // Cuts what the file held beyond the new contents, flushes it to the
    // disk and closes it; errno tells a failure.
    bool finish() {
        return ::ftruncate(fd_.get(), written_) == 0 && ::fsync(fd_.get()) == 0 && fd_.close();
    }

    bool rename_to(const std::string& path) {
        if (::rename(name_.c_str(), path.c_str()) != 0) return false;
        name_.clear();
        return true;
    }

private:
    bool reuse(const std::string& backup, const std::string& name, const struct stat& old_file) {
        struct stat found {};
        if (::lstat(backup.c_str(), &found) != 0 || !S_ISREG(found.st_mode) || found.st_nlink != 1 ||
            found.st_uid != old_file.st_uid || found.st_gid != old_file.st_gid)
            return false;
        if (::renameat2(AT_FDCWD, backup.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) != 0)
            return false;
        name_ = name;
        fd_.reset(::open(name.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC));
        struct stat opened {};
        if (fd_.is_open() && ::fstat(fd_.get(), &opened) == 0 && same_file(found, opened) &&
            opened.st_nlink == 1)
            return true;
        fd_.reset();
        ::unlink(name.c_str());
        name_.clear();
        return false;
    }

    std::string name_;
    file_descriptor fd_;
    long written_ = 0;
};

// The backup as a second name of the old file, which the change replaces
// and never modifies: a hard link to a new name, renamed over the backup.
bool link_backup(const named_file& database) {
    constexpr int attempts = 100;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        std::string name = link_candidate(database);
        if (::link(database.path().c_str(), name.c_str()) != 0) {
            if (errno == EEXIST) continue;
            return false;
        }
        if (::rename(name.c_str(), database.backup_path().c_str()) == 0) return true;
        ::unlink(name.c_str());
        return false;
    }
    return false;
}

// The backup as a copy, where the file system has no hard links.
bool copy_backup(const named_file& database, const struct stat& old_file) {
    new_file copy(database, old_file);
    if (!copy.is_open() || !copy.take_owner_and_mode(old_file)) return false;
    static std::array<char, 1 << 20> buffer;
    for (off_t offset = 0;;) {
        ssize_t got = ::pread(db_file.get(), buffer.data(), buffer.size(), offset);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) break;
        if (!copy.write(buffer.data(), static_cast<std::size_t>(got))) return false;
        offset += got;
    }
    return copy.finish() && copy.rename_to(database.backup_path());
}

bool keep_backup(const named_file& database, const struct stat& old_file) {
    return link_backup(database) || copy_backup(database, old_file);
}

void sync_folder(const std::string& path) {
    file_descriptor folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.is_open()) ::fsync(folder.get());
}

// Holds back the signals that end the program from outside while it lives, so that a kill during a change comes after the new
// file is in place or removed; and ignores a file size limit's signal, so
// that a write beyond the limit fails instead of ending the program.
class change_signals {
public:
    change_signals() {
        const sigset_t requests = request_signal_set();
        ::sigprocmask(SIG_BLOCK, &requests, &previous_mask_);
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        ::sigaction(SIGXFSZ, &ignore, &previous_size_action_);
    }
    change_signals(const change_signals&) = delete;
    change_signals& operator=(const change_signals&) = delete;
    ~change_signals() {
        ::sigaction(SIGXFSZ, &previous_size_action_, nullptr);
        ::sigprocmask(SIG_SETMASK, &previous_mask_, nullptr);
    }

private:
    sigset_t previous_mask_;
    struct sigaction previous_size_action_ {};
};

// The change with the lock held.
change_outcome change_locked(const record_edit& edit) {
    struct stat old_file {};
    named_file database;
    if (::fstat(db_file.get(), &old_file) != 0 || !resolve_database(database))
        return failure(change_status::read_failed);
    remove_leftovers(database);

    record_list records;
    if (!read_records(records, old_file.st_size)) return failure(change_status::read_failed);
    if (!edit(records)) return failure(change_status::not_stored, 0);

    new_file out(database, old_file);
    if (!out.is_open() || !out.take_owner_and_mode(old_file))
        return failure(change_status::write_failed);
    if (!out.write(records.data(), records.size() * record_size))
        return failure(change_status::write_failed, errno, out.written());
    if (!out.finish()) return failure(change_status::write_failed);
    // Kept only once the new file is complete: a change that failed before
    // has left the last backup, unless the new file took its blocks.
    if (!keep_backup(database, old_file)) return failure(change_status::backup_failed);
    if (!out.rename_to(database.path())) return failure(change_status::rename_failed);
    sync_folder(database.folder);
    if (!open_database()) return failure(change_status::reopen_failed);
    return {};
}

// The message of a failed change for the main window. The DISK FULL
// message rings twice, or once when the write failed on the changed
// record's own bytes, which begin at first_changed_byte of the new file
// (-1 when no record was added).
const char* failure_message(const change_outcome& outcome, long first_changed_byte) {
    switch (outcome.status) {
    case change_status::done:
        return nullptr;
    case change_status::not_stored:
        return changed_meanwhile;
    case change_status::no_database:
    case change_status::reopen_failed:
        return reopen_error;
    case change_status::read_failed:
        return seek_error;
    case change_status::backup_failed:
    case change_status::write_failed:
    case change_status::rename_failed:
        break;
    }
    if (!outcome.disk_full()) return seek_error;
    bool on_changed_record = first_changed_byte >= 0 && outcome.failed_at >= first_changed_byte &&
                             outcome.failed_at < first_changed_byte + static_cast<long>(record_size);
    return on_changed_record ? new_record_disk_full : move_disk_full;
}

// Shows the failure, if any, and waits for a key. True on success.
bool report(const change_outcome& outcome, long first_changed_byte = -1) {
    const char* message = failure_message(outcome, first_changed_byte);
    if (message == nullptr) return true;
    win_puts(main_window, message);
    if (message == move_disk_full || message == new_record_disk_full) win_puts(main_window, hit_any_key);
    con_read_key();
    return false;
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
    database_path = path;
    db_reset_cache();
    return open_database();
}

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
    if (index < cache_first || index >= cache_end) {
        int first = index > cache_last ? index - 1 : index - (cache_records - 1);
        refill(std::max(first, 0));
        if (index < cache_first || index >= cache_end) return nullptr;
    }
    cache_last = index;
    return &record_cache[static_cast<std::size_t>(index - cache_first)];
}

void db_reset_cache() {
    cache_first = 0;
    cache_end = 0;
    cache_last = 0;
}

int db_record_count() {
    if (!database_ready()) return 0;
    off_t length = ::lseek(db_file.get(), 0, SEEK_END);
    if (length < 0) return 0;
    return static_cast<int>(std::min<off_t>(length / static_cast<off_t>(record_size), INT_MAX));
}

int db_index_of(const device_record* cached) {
    for (int slot = 0; slot < cache_end - cache_first; ++slot)
        if (cached == &record_cache[static_cast<std::size_t>(slot)]) return cache_first + slot;
    return -1;
}

bool change_outcome::disk_full() const {
    return error == ENOSPC || error == EDQUOT || error == EFBIG;
}

change_outcome db_change(const record_edit& edit) {
    db_reset_cache();
    change_outcome outcome;
    if (!lock_current_database()) {
        outcome = failure(change_status::no_database);
    } else {
        change_signals held;
        try {
            outcome = change_locked(edit);
        } catch (const std::bad_alloc&) {
            // The records did not fit in memory; nothing was written.
            outcome = failure(change_status::read_failed, ENOMEM);
        }
        // The lock goes with the old file's descriptor on success; after a
        // failure it is given up here, before a message waits for a key.
        if (db_file.is_open()) ::flock(db_file.get(), LOCK_UN);
    }
    db_reset_cache();
    return outcome;
}

std::size_t db_insertion_place(const record_list& records, const device_record& record) {
    std::size_t place = records.size();
    while (place > 0 && db_compare_keys(records[place - 1], record) >= 0) --place;
    return place;
}

void db_insert_record(const device_record& record) {
    std::size_t place = 0;
    change_outcome outcome = db_change([&](record_list& records) {
        place = db_insertion_place(records, record);
        records.insert(records.begin() + static_cast<std::ptrdiff_t>(place), record);
        return true;
    });
    report(outcome, byte_of(place));
}

bool db_replace_record(int index, const device_record& stored, const device_record& edited) {
    std::size_t place = 0;
    change_outcome outcome = db_change([&](record_list& records) {
        std::size_t old_place = find_stored(records, index, stored);
        if (old_place == records.size()) return false;
        records.erase(records.begin() + static_cast<std::ptrdiff_t>(old_place));
        place = db_insertion_place(records, edited);
        records.insert(records.begin() + static_cast<std::ptrdiff_t>(place), edited);
        return true;
    });
    return report(outcome, byte_of(place));
}

bool db_delete_record(int index, const device_record& stored) {
    change_outcome outcome = db_change([&](record_list& records) {
        std::size_t place = find_stored(records, index, stored);
        if (place == records.size()) return false;
        records.erase(records.begin() + static_cast<std::ptrdiff_t>(place));
        return true;
    });
    return report(outcome);
}

cache_reads db_cache_reads() { return reads; }

}  // namespace harnex
