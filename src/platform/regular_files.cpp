/*
 * Opens existing regular files for positioned reading and creates new files that appear under
 * their name only when complete. Opening goes through open_regular_file, which hands back either a
 * descriptor or the reason there is none; regular_file then owns that descriptor and closes it.
 * Creation writes a temporary file beside the target and links it to the final name. Failures are
 * carried in errno, so it is saved before any clean-up call can change it.
 */
#include "platform/regular_files.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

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

// "a.txt" gives ".", "/a.txt" gives "/" and "/x/a.txt" gives "/x".
std::string folder_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t wrote = ::write(fd, bytes.data(), bytes.size());
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) {
            // A write of zero bytes sets no errno, so one is supplied for the caller to report.
            if (wrote == 0) errno = EIO;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(wrote));
    }
    return true;
}

}  // namespace

regular_file::regular_file(regular_file&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), size_(other.size_) {}

regular_file& regular_file::operator=(regular_file&& other) noexcept {
    // Without this test, self-assignment would close the descriptor and then keep its number.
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

// On failure fd is -1: a nonzero error is an errno value, while error 0 means the name is
// something else, whose type bits are in the third field.
regular_open open_regular_file(const std::string& path, int flags) {
    struct stat named {};
    if (::stat(path.c_str(), &named) != 0) return {-1, errno, 0};
    if (!S_ISREG(named.st_mode)) return {-1, 0, named.st_mode & S_IFMT};
    // The name may have changed since stat, so O_NONBLOCK keeps a FIFO from blocking the open; the
    // type is checked again on the descriptor, and the flag is then cleared.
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
    std::size_t done = 0;
    char* to = static_cast<char*>(data);
    while (done < size) {
        const ssize_t got = ::pread(fd_, to + done, size - done, static_cast<off_t>(offset) +
                                                                    static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return system_error(errno);
        // End of file gives a short count, not an error: 20 bytes asked at offset 90 of a 100-byte
        // file return 10.
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

bool name_is_free(const std::string& path) {
    struct stat named;
    // lstat makes a dangling symbolic link count as taken, and so does any error but ENOENT.
    return ::lstat(path.c_str(), &named) != 0 && errno == ENOENT;
}

creation_outcome create_whole_file(const std::string& path, std::string_view bytes) {
    std::string new_name = path + ".new-XXXXXX";
    const int fd = ::mkostemp(new_name.data(), O_CLOEXEC);
    if (fd < 0) return {creation::failed, std::strerror(errno)};
    // The mask can be read only by setting it. mkostemp creates the file as 0600; a mask of 022
    // makes it 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    bool written = ::fchmod(fd, 0666 & ~mask) == 0 && write_all(fd, bytes) && ::fsync(fd) == 0;
    int error = errno;
    if (::close(fd) != 0 && written) {
        written = false;
        error = errno;
    }
    if (!written) {
        ::unlink(new_name.c_str());
        return {creation::failed, std::strerror(error)};
    }
    // Unlike rename, link fails with EEXIST instead of replacing an existing file. Both names must
    // be on one file system, hence the shared folder.
    const bool linked = ::link(new_name.c_str(), path.c_str()) == 0;
    error = errno;
    ::unlink(new_name.c_str());
    if (!linked) return {error == EEXIST ? creation::exists : creation::failed, std::strerror(error)};
    // Syncing the folder makes the new name itself durable; failure here does not change the
    // outcome.
    const int folder = ::open(folder_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return {};
}

}  // namespace harnex
