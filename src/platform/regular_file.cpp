/*
 * Opens existing regular files after checking what the name stands for, and builds new files under
 * a random name beside their destination. Failures travel as file_error values holding the step
 * and errno, so callers test the result instead of reading errno. A new_file goes through
 * creation, write_at, flush and then one of place_as, rename_to or release; the flush must come
 * first, because those three close the descriptor without flushing it. Until one of them succeeds
 * the object owns both descriptor and name, and its destructor removes them.
 */
#include "platform/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <random>
#include <utility>


namespace harnex {
namespace {

file_kind kind_of(mode_t mode) {
    if (S_ISREG(mode)) return file_kind::regular;
    if (S_ISDIR(mode)) return file_kind::folder;
    if (S_ISCHR(mode) || S_ISBLK(mode)) return file_kind::device;
    if (S_ISFIFO(mode)) return file_kind::fifo;
    if (S_ISSOCK(mode)) return file_kind::socket;
    return file_kind::other;
}

// The default argument reads errno where the call is made, so call this before anything else that
// may change errno, or pass a saved value.
file_error failed(file_step step, int error = errno) { return {step, error}; }

// "dir/a" gives "dir", "/a" gives "/" and a bare "a" gives ".", so the result can always be opened
// as a folder.
std::string folder_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Up to size bytes at the offset, in as many reads as it takes.
file_result<std::size_t> read_fully(int fd, long offset, void* data, std::size_t size) {
    std::size_t done = 0;
    char* to = static_cast<char*>(data);
    while (done < size) {
        const ssize_t got = ::pread(fd, to + done, size - done, static_cast<off_t>(offset) + static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return failed(file_step::read);
        // The end of the file is no error: the caller sees it as a count below size.
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

}  // namespace

std::string unique_name(std::string pattern) {
    static constexpr std::string_view letters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::mutex held;
    static std::minstd_rand random(static_cast<unsigned>(::getpid()) ^
                                   static_cast<unsigned>(std::random_device{}()));
    // The generator is shared by all threads, and each draw changes its state.
    const std::lock_guard<std::mutex> lock(held);
    // A pattern of 10 characters is changed from index 4 on; one shorter than unique_letters is
    // replaced entirely, as the min keeps the subtraction from wrapping.
    for (std::size_t i = pattern.size() - std::min(pattern.size(), unique_letters); i < pattern.size(); ++i)
        pattern[i] = letters[random() % letters.size()];
    return pattern;
}

// The source is left with -1, so its destructor does not close the descriptor now owned here.
regular_file::regular_file(regular_file&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), size_(other.size_) {}

regular_file& regular_file::operator=(regular_file&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        size_ = other.size_;
    }
    return *this;
}

regular_file::~regular_file() {
    if (fd_ >= 0) ::close(fd_);
}

file_result<int> open_regular_file(const std::string& path, int flags) {
    struct stat named {};
    if (::stat(path.c_str(), &named) != 0) return failed(file_step::open);
    if (!S_ISREG(named.st_mode)) return file_error{file_step::open, 0, kind_of(named.st_mode)};
    // O_NONBLOCK serves only the open itself; it is cleared again below, even if the caller passed
    // it in flags.
    const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return failed(file_step::open);
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) ||
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        // The error is built before the close, which could overwrite errno.
        const file_error error = S_ISREG(opened.st_mode) ? failed(file_step::open)
                                                         : file_error{file_step::open, 0, kind_of(opened.st_mode)};
        ::close(fd);
        return error;
    }
    return fd;
}

file_result<regular_file> regular_file::open(const std::string& path) {
    const file_result<int> opened = open_regular_file(path, O_RDONLY);
    if (!opened) return opened.error();
    struct stat found {};
    ::fstat(*opened, &found);
    return regular_file(*opened, static_cast<long>(found.st_size));
}

file_result<std::size_t> regular_file::read_at(long offset, void* data, std::size_t size) const {
    return read_fully(fd_, offset, data, size);
}

// Only ENOENT counts as free: a name that cannot be examined, for instance for lack of permission,
// is reported as taken.
bool name_is_free(const std::string& path) {
    struct stat named;
    return ::lstat(path.c_str(), &named) != 0 && errno == ENOENT;
}

new_file::new_file(const std::string& path, std::string_view infix) {
    // The kernel gives a new file 0666 less the user's mask.
    constexpr int attempts = 100;
    // O_EXCL makes the check and the creation one step, so a name in use gives EEXIST and another
    // is drawn. Any other error ends the loop at once, since a new name would not cure it.
    for (int attempt = 0; attempt < attempts; ++attempt) {
        name_ = unique_name(path + std::string(infix) + std::string(unique_letters, 'X'));
        fd_ = ::open(name_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ >= 0 || errno != EEXIST) break;
    }
    if (fd_ < 0) {
        error_ = errno;
        // The last name tried may be another's file, so it is forgotten lest discard() unlink it.
        name_.clear();
    }
}

new_file::~new_file() { discard(); }

file_result<> new_file::made() const {
    if (fd_ < 0) return failed(file_step::create, error_);
    return {};
}

// Does nothing after a successful placing, renaming or release, which leave fd_ at -1 and name_
// empty.
void new_file::discard() {
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
    if (!name_.empty()) ::unlink(name_.c_str());
    name_.clear();
}

file_result<> new_file::write_at(long offset, std::string_view bytes) const {
    const off_t first = static_cast<off_t>(offset);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::pwrite(fd_, bytes.data() + done, bytes.size() - done,
                                       first + static_cast<off_t>(done));
        if (wrote < 0 && errno == EINTR) continue;
        // A write of 0 bytes sets no errno, so EIO stands in and the loop cannot spin. With offset
        // 4096 and 100 bytes done, the failure is reported at byte 4196.
        if (wrote <= 0)
            return file_error{file_step::create, wrote < 0 ? errno : EIO, file_kind::regular,
                              offset + static_cast<long>(done)};
        done += static_cast<std::size_t>(wrote);
    }
    return {};
}

void new_file::start_flush(long offset, std::size_t size) const {
    ::sync_file_range(fd_, static_cast<off_t>(offset), static_cast<off_t>(size), SYNC_FILE_RANGE_WRITE);
}

file_result<> new_file::flush() const {
    if (::fsync(fd_) != 0) return failed(file_step::create);
    return {};
}

// When the close fails the name is kept, so the destructor still removes the file.
file_result<std::string> new_file::release() {
    if (::close(std::exchange(fd_, -1)) != 0) return failed(file_step::create);
    return std::exchange(name_, {});
}

file_result<> new_file::rename_to(const std::string& path) {
    if (::close(std::exchange(fd_, -1)) != 0) return failed(file_step::create);
    // A failed rename leaves name_ set, and the destructor then unlinks the new file.
    if (::rename(name_.c_str(), path.c_str()) != 0) return failed(file_step::rename);
    name_.clear();
    return {};
}

file_result<> new_file::place_as(const std::string& path) {
    if (::close(std::exchange(fd_, -1)) != 0) return failed(file_step::create);
    // Unlike a rename, a link never replaces an existing file. Its errno is saved because the
    // unlink below may change it.
    const bool linked = ::link(name_.c_str(), path.c_str()) == 0;
    const int error = errno;
    ::unlink(name_.c_str());
    // The temporary name goes either way: after a successful link the file lives on under path
    // alone.
    name_.clear();
    if (!linked) return failed(error == EEXIST ? file_step::exists : file_step::create, error);
    const int folder = ::open(folder_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The file is already in place here, so a folder that cannot be opened or flushed does not
    // turn the result into a failure.
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return {};
}

file_result<> create_whole_file(const std::string& path, std::span<const std::string_view> pieces) {
    new_file file(path);
    if (const file_result<> made = file.made(); !made) return made;
    long at = 0;
    // Pieces of 10 and 5 bytes land at offsets 0 and 10. Each early return destroys the new_file,
    // which removes the partial file.
    for (const std::string_view piece : pieces) {
        if (const file_result<> written = file.write_at(at, piece); !written) return written;
        at += static_cast<long>(piece.size());
    }
    // Flushing before the placing keeps path from ever naming contents that have not reached the
    // disk.
    if (const file_result<> flushed = file.flush(); !flushed) return flushed;
    return file.place_as(path);
}

}  // namespace harnex
