#include "platform/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <random>
#include <optional>
#include <utility>

#include "util/parallel.h"

namespace harnex {
namespace {

// What a name that is not a regular file stands for, as a message.
const char* not_a_file(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder, not a file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device, not a file";
    if (S_ISFIFO(mode)) return "a FIFO, not a file";
    if (S_ISSOCK(mode)) return "a socket, not a file";
    return "not a regular file";
}

error_text system_error(int error) { return error_text{std::strerror(error)}; }

std::string folder_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Up to size bytes at the offset, in as many reads as it takes.
result<std::size_t> read_fully(int fd, long offset, void* data, std::size_t size) {
    std::size_t done = 0;
    char* to = static_cast<char*>(data);
    while (done < size) {
        const ssize_t got = ::pread(fd, to + done, size - done, static_cast<off_t>(offset) + static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return system_error(errno);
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
    const std::lock_guard<std::mutex> lock(held);
    for (std::size_t i = pattern.size() - std::min<std::size_t>(pattern.size(), unique_letters); i < pattern.size(); ++i)
        pattern[i] = letters[random() % letters.size()];
    return pattern;
}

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

regular_open open_regular_file(const std::string& path, int flags) {
    struct stat named {};
    if (::stat(path.c_str(), &named) != 0) return {-1, errno, 0};
    if (!S_ISREG(named.st_mode)) return {-1, 0, named.st_mode & S_IFMT};
    const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return {-1, errno, 0};
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) ||
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        const int error = S_ISREG(opened.st_mode) ? errno : 0;
        ::close(fd);
        return {-1, error, error == 0 ? (opened.st_mode & S_IFMT) : 0};
    }
    return {fd, 0, 0};
}

result<regular_file> regular_file::open(const std::string& path) {
    const regular_open opened = open_regular_file(path, O_RDONLY);
    if (opened.fd < 0)
        return opened.error != 0 ? system_error(opened.error)
                                 : error_text{not_a_file(static_cast<mode_t>(opened.other_kind))};
    struct stat found {};
    ::fstat(opened.fd, &found);
    return regular_file(opened.fd, static_cast<long>(found.st_size));
}

result<std::size_t> regular_file::read_at(long offset, void* data, std::size_t size) const {
    return read_fully(fd_, offset, data, size);
}

bool name_is_free(const std::string& path) {
    struct stat named;
    return ::lstat(path.c_str(), &named) != 0 && errno == ENOENT;
}

new_file::new_file(const std::string& path, std::string_view infix) {
    // The kernel gives a new file 0666 less the user's mask.
    constexpr int attempts = 100;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        name_ = unique_name(path + std::string(infix) + "XXXXXX");
        fd_ = ::open(name_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ >= 0 || errno != EEXIST) break;
    }
    if (fd_ < 0) {
        const int error = errno;
        name_.clear();
        errno = error;
    }
}

new_file::~new_file() { discard(); }

void new_file::discard() {
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
    if (!name_.empty()) ::unlink(name_.c_str());
    name_.clear();
}

int new_file::write_at(long offset, std::string_view bytes, std::size_t* written) const {
    const off_t first = static_cast<off_t>(offset);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::pwrite(fd_, bytes.data() + done, bytes.size() - done,
                                       first + static_cast<off_t>(done));
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) {
            if (written != nullptr) *written = done;
            return wrote < 0 ? errno : EIO;
        }
        done += static_cast<std::size_t>(wrote);
    }
    return 0;
}

void new_file::start_flush(long offset, std::size_t size) const {
    ::sync_file_range(fd_, static_cast<off_t>(offset), static_cast<off_t>(size), SYNC_FILE_RANGE_WRITE);
}

result<std::size_t> new_file::read_at(long offset, void* data, std::size_t size) const {
    return read_fully(fd_, offset, data, size);
}

int new_file::flush_with(void (*meanwhile)(void*), void* context) {
    int flush_error = 0;
    run_at_once(2, [&](std::size_t job) {
        if (job == 0)
            meanwhile(context);
        else if (::fsync(fd_) != 0)
            flush_error = errno;
    });
    return flush_error;
}

std::optional<std::string> new_file::release() {
    if (::close(std::exchange(fd_, -1)) != 0) return std::nullopt;
    return std::exchange(name_, {});
}

int new_file::flush() const { return ::fsync(fd_) == 0 ? 0 : errno; }

bool new_file::rename_to(const std::string& path) {
    if (::close(std::exchange(fd_, -1)) != 0 || ::rename(name_.c_str(), path.c_str()) != 0) return false;
    name_.clear();
    return true;
}

creation_outcome new_file::place_as(const std::string& path) {
    if (::close(std::exchange(fd_, -1)) != 0) return {creation::failed, std::strerror(errno)};
    const bool linked = ::link(name_.c_str(), path.c_str()) == 0;
    const int error = errno;
    ::unlink(name_.c_str());
    name_.clear();
    if (!linked) return {error == EEXIST ? creation::exists : creation::failed, std::strerror(error)};
    const int folder = ::open(folder_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return {};
}

creation_outcome create_whole_file(const std::string& path, std::string_view bytes) {
    return create_whole_file(path, std::span(&bytes, 1));
}

creation_outcome create_whole_file(const std::string& path, std::span<const std::string_view> pieces) {
    new_file file(path);
    if (!file.is_open()) return {creation::failed, std::strerror(errno)};
    long at = 0;
    for (const std::string_view piece : pieces) {
        if (const int error = file.write_at(at, piece); error != 0) return {creation::failed, std::strerror(error)};
        at += static_cast<long>(piece.size());
    }
    if (const int error = file.flush(); error != 0) return {creation::failed, std::strerror(error)};
    return file.place_as(path);
}

}  // namespace harnex
