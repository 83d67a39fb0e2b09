#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <new>
#include <random>
#include <utility>
#include <vector>

namespace harnex {
namespace {

// The new files of a replacement are named after the file with this and
// six letters of mkostemp after it.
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

bool same_file(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The paths of one replacement, all in the replaced file's folder.
struct replacement_paths {
    std::string path;
    std::string backup_path;

    std::string new_file_pattern() const {
        return path + std::string(new_file_infix) + std::string(unique_letters, 'X');
    }
};

bool is_leftover_name(std::string_view entry, std::string_view file_name) {
    std::size_t prefix = file_name.size() + new_file_infix.size();
    return entry.size() == prefix + unique_letters && entry.substr(0, file_name.size()) == file_name &&
           entry.substr(file_name.size(), new_file_infix.size()) == new_file_infix;
}

// A name in the pattern of the new files, so that a killed replacement's
// leftover is removed like theirs. It is only a candidate: link() and a
// rename that must not replace refuse a name that exists.
std::string link_candidate(const replacement_paths& paths) {
    static constexpr std::string_view letters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::minstd_rand random(static_cast<unsigned>(::getpid()) ^
                                   static_cast<unsigned>(std::random_device{}()));
    std::string name = paths.new_file_pattern();
    for (std::size_t i = name.size() - unique_letters; i < name.size(); ++i)
        name[i] = letters[random() % letters.size()];
    return name;
}

// A new file beside the replaced one, removed unless renamed into place.
// Where the last backup is a file of its own with the old file's owner and
// group, it becomes the new file and is written over: its blocks are used
// again, instead of a new file's being taken and the old backup's freed,
// which costs as much as writing a small file. A replacement that fails
// after that has lost the last backup; the file itself is untouched.
class new_file {
public:
    new_file(const replacement_paths& paths, const file_status& old_file) {
        if (reuse(paths.backup_path, link_candidate(paths), old_file)) return;
        name_ = paths.new_file_pattern();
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
    bool take_owner_and_mode(const file_status& old_file) {
        struct stat created {};
        if (::fstat(fd_.get(), &created) != 0) return false;
        bool owned_alike = created.st_uid == old_file.owner && created.st_gid == old_file.group;
        if (!owned_alike && ::fchown(fd_.get(), old_file.owner, old_file.group) != 0 && errno != EPERM)
            return false;
        return ::fchmod(fd_.get(), old_file.mode) == 0;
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
    bool reuse(const std::string& backup, const std::string& name, const file_status& old_file) {
        struct stat found {};
        if (::lstat(backup.c_str(), &found) != 0 || !S_ISREG(found.st_mode) || found.st_nlink != 1 ||
            found.st_uid != old_file.owner || found.st_gid != old_file.group)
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

// The backup as a second name of the old file, which the replacement
// replaces and never modifies: a hard link to a new name, renamed over the
// backup.
bool link_backup(const replacement_paths& paths) {
    constexpr int attempts = 100;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        std::string name = link_candidate(paths);
        if (::link(paths.path.c_str(), name.c_str()) != 0) {
            if (errno == EEXIST) continue;
            return false;
        }
        if (::rename(name.c_str(), paths.backup_path.c_str()) == 0) return true;
        ::unlink(name.c_str());
        return false;
    }
    return false;
}

// The backup as a copy, where the file system has no hard links.
bool copy_backup(const replacement_paths& paths, const data_file& current, const file_status& old_file) {
    new_file copy(paths, old_file);
    if (!copy.is_open() || !copy.take_owner_and_mode(old_file)) return false;
    std::vector<char> buffer;
    try {
        buffer.resize(std::size_t{1} << 20);
    } catch (const std::bad_alloc&) {
        errno = ENOMEM;
        return false;
    }
    for (long offset = 0;;) {
        long got = current.read_at(offset, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) break;
        if (!copy.write(buffer.data(), static_cast<std::size_t>(got))) return false;
        offset += got;
    }
    return copy.finish() && copy.rename_to(paths.backup_path);
}

void sync_folder(const std::string& path) {
    file_descriptor folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.is_open()) ::fsync(folder.get());
}

struct memory_releaser {
    void operator()(char* memory) const { std::free(memory); }
};
struct folder_closer {
    void operator()(DIR* folder) const { ::closedir(folder); }
};

}  // namespace

data_file::data_file(data_file&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

data_file& data_file::operator=(data_file&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

data_file::~data_file() { close(); }

bool data_file::open(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    int old = std::exchange(fd_, fd);
    if (old >= 0) {
        int open_error = errno;  // what a failed open left, for the caller
        ::close(old);
        errno = open_error;
    }
    return is_open();
}

void data_file::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

long data_file::read_at(long offset, void* data, std::size_t size) const {
    return static_cast<long>(::pread(fd_, data, size, static_cast<off_t>(offset)));
}

bool data_file::read_from_start(void* data, std::size_t size) const {
    char* bytes = static_cast<char*>(data);
    for (std::size_t done = 0; done < size;) {
        ssize_t got = ::pread(fd_, bytes + done, size - done, static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            if (got == 0) errno = EIO;  // shorter than it was a moment ago
            return false;
        }
        done += static_cast<std::size_t>(got);
    }
    return true;
}

long data_file::length() const { return static_cast<long>(::lseek(fd_, 0, SEEK_END)); }

bool data_file::status(file_status& status) const {
    struct stat found {};
    if (::fstat(fd_, &found) != 0) return false;
    status = {static_cast<long>(found.st_size), found.st_uid, found.st_gid, found.st_mode & 07777u};
    return true;
}

bool data_file::lock_named(const std::string& path) {
    for (;;) {
        if (!is_open() && !open(path)) return false;
        while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
        }
        struct stat open_file {};
        struct stat named_file {};
        if (::fstat(fd_, &open_file) == 0 && ::stat(path.c_str(), &named_file) == 0 &&
            same_file(open_file, named_file))
            return true;
        if (!open(path)) return false;
    }
}

void data_file::unlock() {
    if (is_open()) ::flock(fd_, LOCK_UN);
}

bool file_replacement::resolve(const std::string& path) {
    std::unique_ptr<char, memory_releaser> real(::realpath(path.c_str(), nullptr));
    if (!real) return false;
    std::string found = real.get();
    std::size_t slash = found.rfind('/');
    folder_ = slash == 0 ? "/" : found.substr(0, slash);
    name_ = found.substr(slash + 1);
    return true;
}

void file_replacement::remove_leftovers() const {
    std::unique_ptr<DIR, folder_closer> folder(::opendir(folder_.c_str()));
    if (!folder) return;
    while (const dirent* entry = ::readdir(folder.get())) {
        if (!is_leftover_name(entry->d_name, name_)) continue;
        struct stat leftover {};
        if (::fstatat(::dirfd(folder.get()), entry->d_name, &leftover, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(leftover.st_mode))
            ::unlinkat(::dirfd(folder.get()), entry->d_name, 0);
    }
}

file_replacement::outcome file_replacement::replace(const data_file& current, const file_status& old_file,
                                                    std::string_view backup_name, const void* bytes,
                                                    std::size_t size) const {
    const replacement_paths paths{folder_ + "/" + name_, folder_ + "/" + std::string(backup_name)};
    auto failure = [](step failed, long failed_at = -1) { return outcome{failed, errno, failed_at}; };

    new_file out(paths, old_file);
    if (!out.is_open() || !out.take_owner_and_mode(old_file)) return failure(step::write);
    if (!out.write(bytes, size)) return failure(step::write, out.written());
    if (!out.finish()) return failure(step::write);
    // Kept only once the new file is complete: a replacement that failed
    // before has left the last backup, unless the new file took its blocks.
    if (!link_backup(paths) && !copy_backup(paths, current, old_file)) return failure(step::backup);
    if (!out.rename_to(paths.path)) return failure(step::rename);
    sync_folder(folder_);
    return {};
}

}  // namespace harnex
