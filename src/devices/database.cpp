// database.dat: reads through the 20-record cache, and the ordered insertion,
// which writes the new contents to a temporary file and renames it over the
// database under an exclusive lock, so that a failure or a kill at any
// moment leaves either the old file or the complete new one.
#include "devices/database.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "screen/console.h"
#include "screen/windows.h"
#include "util/strings.h"

namespace harnex {
namespace {

constexpr const char* database_name = "database.dat";

constexpr const char* seek_error = "\r\nDisk error -- seeking file.\r\nHit any key\r\n";
constexpr const char* reopen_error = "\r\nDisk error -- reopening file.\r\nHit any key\r\n";
constexpr const char* move_disk_full = "\r\n\a\aERROR:  DISK FULL\r\n";
constexpr const char* new_record_disk_full = "\r\n\aERROR:  DISK FULL\r\n";
constexpr const char* hit_any_key = "Hit any key";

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

file_descriptor db_file;

bool open_database() {
    db_file.reset(::open(database_name, O_RDWR | O_CLOEXEC));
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

bool write_all(int fd, const void* data, std::size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t written = ::write(fd, bytes, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// The sort key: company, product and port upper-cased over their widths.
struct sort_key {
    char company[31];
    char product[51];
    char port[21];
};

sort_key key_of(const device_record& record) {
    sort_key key{};
    upcase_copy(key.company, record.company, 30);
    upcase_copy(key.product, record.product, 50);
    upcase_copy(key.port, record.port, 20);
    return key;
}

// Negative when a sorts before b.
int compare_keys(const sort_key& a, const sort_key& b) {
    if (int order = std::strncmp(a.company, b.company, 30); order != 0) return order;
    if (int order = std::strncmp(a.product, b.product, 50); order != 0) return order;
    return std::strncmp(a.port, b.port, 20);
}

// Takes the exclusive lock on database.dat. When another copy of the
// program replaced the file while this one waited, the new file is opened
// (which drops the lock on the old one) and locked instead. Where the file
// system has no locks, the insertion goes on without one.
bool lock_current_database() {
    for (;;) {
        if (!database_ready()) return false;
        while (::flock(db_file.get(), LOCK_EX) != 0 && errno == EINTR) {
        }
        struct stat open_file {};
        struct stat named_file {};
        if (::fstat(db_file.get(), &open_file) == 0 && ::stat(database_name, &named_file) == 0 &&
            open_file.st_dev == named_file.st_dev && open_file.st_ino == named_file.st_ino)
            return true;
        if (!open_database()) return false;
    }
}

// The new contents of database.dat beside it, written through a 64 KiB
// buffer; removed unless renamed into place.
class replacement_file {
public:
    replacement_file() : fd_(::mkostemp(name_, O_CLOEXEC)) {}
    replacement_file(const replacement_file&) = delete;
    replacement_file& operator=(const replacement_file&) = delete;
    ~replacement_file() {
        fd_.reset();
        if (!renamed_) ::unlink(name_);
    }

    bool is_open() const { return fd_.is_open(); }
    int fd() const { return fd_.get(); }

    bool put(const void* data, std::size_t size) {
        const char* bytes = static_cast<const char*>(data);
        while (size > 0) {
            std::size_t part = std::min(size, buffer.size() - buffered_);
            std::memcpy(buffer.data() + buffered_, bytes, part);
            buffered_ += part;
            bytes += part;
            size -= part;
            if (buffered_ == buffer.size() && !flush()) return false;
        }
        return true;
    }

    bool flush() {
        bool written = write_all(fd_.get(), buffer.data(), buffered_);
        buffered_ = 0;
        return written;
    }

    // Writes out the buffer, flushes the file to the disk, closes it and
    // puts it in place of database.dat.
    bool commit() {
        if (!flush() || ::fsync(fd_.get()) != 0 || !fd_.close()) return false;
        renamed_ = std::rename(name_, database_name) == 0;
        return renamed_;
    }

private:
    static inline std::array<char, 64 * 1024> buffer;
    char name_[24] = "database.dat.new-XXXXXX";
    file_descriptor fd_;
    std::size_t buffered_ = 0;
    bool renamed_ = false;
};

// Copies records first to end - 1 of the database into the file, one cache
// window at a time.
const char* copy_records(replacement_file& out, int first, int end) {
    while (first < end) {
        const device_record* run = db_get_record(first);
        if (run == nullptr) return seek_error;
        int records = std::min(cache_end, end) - first;
        if (!out.put(run, static_cast<std::size_t>(records) * record_size)) return move_disk_full;
        first += records;
    }
    return nullptr;
}

void sync_folder() {
    file_descriptor folder(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.is_open()) ::fsync(folder.get());
}

// Holds back the signals that end the program while it lives, so that a
// kill during an insertion comes after the new file is in place or removed
// and leaves no half-written file beside the database.
class ending_signals_held {
public:
    ending_signals_held() {
        sigset_t ending;
        sigemptyset(&ending);
        for (int number : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) sigaddset(&ending, number);
        ::sigprocmask(SIG_BLOCK, &ending, &previous_);
    }
    ending_signals_held(const ending_signals_held&) = delete;
    ending_signals_held& operator=(const ending_signals_held&) = delete;
    ~ending_signals_held() { ::sigprocmask(SIG_SETMASK, &previous_, nullptr); }

private:
    sigset_t previous_;
};

// The insertion with the lock held: the message of its failure, or null.
const char* insert_locked(const device_record& record) {
    const sort_key key = key_of(record);
    int count = db_record_count();
    int place = count;
    for (; place > 0; --place) {
        const device_record* stored = db_get_record(place - 1);
        if (stored == nullptr) return seek_error;
        if (compare_keys(key_of(*stored), key) < 0) break;
    }

    struct stat old_file {};
    if (::fstat(db_file.get(), &old_file) != 0) return seek_error;
    replacement_file out;
    if (!out.is_open() || ::fchmod(out.fd(), old_file.st_mode & 07777) != 0) return move_disk_full;
    // The new record is written by itself, so that a failure can be told
    // from one while copying the others.
    if (const char* failure = copy_records(out, 0, place)) return failure;
    if (!out.flush()) return move_disk_full;
    if (!write_all(out.fd(), &record, record_size)) return new_record_disk_full;
    if (const char* failure = copy_records(out, place, count)) return failure;
    if (!out.commit()) return move_disk_full;
    sync_folder();
    return open_database() ? nullptr : reopen_error;
}

}  // namespace

bool db_open() {
    db_reset_cache();
    return open_database();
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

void db_insert_record(const device_record& record) {
    db_reset_cache();
    const char* failure = reopen_error;
    if (lock_current_database()) {
        ending_signals_held held;
        failure = insert_locked(record);
        // The lock goes with the old file's descriptor on success; after a
        // failure it is given up here, before the message waits for a key.
        if (db_file.is_open()) ::flock(db_file.get(), LOCK_UN);
    }
    db_reset_cache();
    if (failure == nullptr) return;
    win_puts(main_window, failure);
    if (failure == move_disk_full || failure == new_record_disk_full) win_puts(main_window, hit_any_key);
    con_read_key();
}

int db_compare_keys(const device_record& a, const device_record& b) {
    return compare_keys(key_of(a), key_of(b));
}

cache_reads db_cache_reads() { return reads; }

}  // namespace harnex
