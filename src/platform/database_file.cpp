#include "platform/database_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "platform/regular_file.h"
#include "util/test_seams.h"

namespace harnex {
namespace {

// The files a replacement makes beside the replaced one are named after it
// with one of these and six random letters: its new file, and the
// temporary second name of the old file.
constexpr std::string_view new_file_infix = ".new-";
constexpr std::string_view old_file_infix = ".old-";

// The new file is written in blocks of this size, filled with the pieces
// read from the old file and those in memory.
constexpr std::size_t write_block_size = std::size_t{1} << 20;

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
    // The descriptor, which it no longer closes.
    int release() { return std::exchange(fd_, -1); }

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

    std::string pattern(std::string_view infix) const {
        return path + std::string(infix) + std::string(unique_letters, 'X');
    }
};

bool is_leftover_name(std::string_view entry, std::string_view file_name) {
    std::size_t prefix = file_name.size() + new_file_infix.size();
    if (entry.size() != prefix + unique_letters || entry.substr(0, file_name.size()) != file_name)
        return false;
    std::string_view infix = entry.substr(file_name.size(), new_file_infix.size());
    return infix == new_file_infix || infix == old_file_infix;
}

// Gives the open file the old file's owner, group and permissions. Where
// the owner cannot be kept (only the superuser gives a file away), the
// group is kept alone, as any member of it may; where that cannot be done
// either, the file stays in the group it was made in, which other_group
// then holds. False with errno when the file could not be examined or
// given them.
bool give_owner_and_mode(int fd, const file_status& old_file, std::optional<unsigned>& other_group) {
    struct stat created {};
    if (::fstat(fd, &created) != 0) return false;
    const bool owned_alike = created.st_uid == old_file.owner && created.st_gid == old_file.group;
    if (!owned_alike && ::fchown(fd, old_file.owner, old_file.group) != 0) {
        if (errno != EPERM) return false;
        if (created.st_gid != old_file.group && ::fchown(fd, static_cast<uid_t>(-1), old_file.group) != 0) {
            if (errno != EPERM) return false;
            other_group = created.st_gid;
        }
    }
    return ::fchmod(fd, old_file.mode) == 0;
}

// Flushes the file to the disk; false with errno on a failure.
bool flushed(new_file& file) {
    const file_result<> done = file.flush();
    if (!done) errno = done.error().error;
    return done.ok();
}

// The pieces of a new file, written in whole blocks as the copy of a file
// is: ranges of the old file are read straight into the block; a large
// piece in memory is written from where it lies.
class block_writer {
public:
    explicit block_writer(new_file& out) : out_(out) {}

    // The bytes written so far.
    long written() const { return written_; }

    bool add(int source, const file_piece& piece) {
        if (piece.bytes != nullptr && piece.size >= write_block_size)
            return flush() && write(static_cast<const char*>(piece.bytes), piece.size);
        if (!block_ && !allocate()) return false;
        const char* bytes = static_cast<const char*>(piece.bytes);
        long offset = piece.offset;
        for (std::size_t left = piece.size; left > 0;) {
            if (used_ == write_block_size && !flush()) return false;
            std::size_t room = std::min(left, write_block_size - used_);
            if (bytes != nullptr) {
                std::memcpy(block_.get() + used_, bytes, room);
                bytes += room;
            } else {
                ssize_t got = ::pread(source, block_.get() + used_, room, static_cast<off_t>(offset));
                if (got < 0 && errno == EINTR) continue;
                if (got <= 0) {
                    if (got == 0) errno = EIO;  // the old file is shorter than it was
                    return false;
                }
                room = static_cast<std::size_t>(got);
                offset += got;
            }
            used_ += room;
            left -= room;
        }
        return true;
    }

    bool flush() {
        if (used_ == 0) return true;
        const long first = written_;
        const bool written = write(block_.get(), used_);
        // A full block is not the last: the disk may begin on it.
        if (written && used_ == write_block_size) out_.start_flush(first, used_);
        used_ = 0;
        return written;
    }

private:
    // The bytes next in the file; false with errno on a failure.
    bool write(const char* bytes, std::size_t size) {
        const file_result<> done = out_.write_at(written_, std::string_view(bytes, size));
        if (!done) {
            written_ = done.error().failed_at;
            errno = done.error().error;
            return false;
        }
        written_ += static_cast<long>(size);
        return true;
    }

    bool allocate() {
        block_.reset(new (std::nothrow) char[write_block_size]);
        if (!block_) errno = ENOMEM;
        return block_ != nullptr;
    }

    new_file& out_;
    std::unique_ptr<char[]> block_;
    std::size_t used_ = 0;
    long written_ = 0;
};

// The old file under a temporary name beside it, removed unless renamed to
// the backup: a hard link, or a copy where the file system has none. The
// replacement replaces the old file and never modifies it, so the link
// keeps it as it was.
class old_file_name {
public:
    old_file_name(const replacement_paths& paths, const data_file& current, const file_status& old_file) {
        if (link_old(paths) || copy_old(paths, current, old_file)) return;
        name_.clear();
    }
    old_file_name(const old_file_name&) = delete;
    old_file_name& operator=(const old_file_name&) = delete;
    ~old_file_name() {
        if (!name_.empty()) ::unlink(name_.c_str());
    }

    bool made() const { return !name_.empty(); }

    // Renames it to the backup. When the backup was already another name
    // of the same file, rename() leaves both names; the temporary one goes.
    bool rename_to(const std::string& backup_path) {
        if (::rename(name_.c_str(), backup_path.c_str()) != 0) return false;
        if (::unlink(name_.c_str()) != 0 && errno != ENOENT) return false;
        name_.clear();
        return true;
    }

private:
    bool link_old(const replacement_paths& paths) {
        constexpr int attempts = 100;
        for (int attempt = 0; attempt < attempts; ++attempt) {
            name_ = unique_name(paths.pattern(old_file_infix));
            if (::link(paths.path.c_str(), name_.c_str()) == 0) return true;
            if (errno != EEXIST) return false;
        }
        return false;
    }

    bool copy_old(const replacement_paths& paths, const data_file& current, const file_status& old_file) {
        new_file copy(paths.path, old_file_infix);
        std::optional<unsigned> other_group;  // the backup's own group is not reported
        if (!copy.is_open() || !give_owner_and_mode(copy.descriptor(), old_file, other_group)) return false;
        block_writer blocks(copy);
        if (!blocks.add(current.descriptor(), {nullptr, 0, static_cast<std::size_t>(old_file.size)}) ||
            !blocks.flush() || !flushed(copy))
            return false;
        file_result<std::string> name = copy.release();
        if (!name) {
            errno = name.error().error;
            return false;
        }
        name_ = std::move(*name);
        return true;
    }

    std::string name_;
};

bool sync_folder(const std::string& path) {
    file_descriptor folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return folder.is_open() && ::fsync(folder.get()) == 0;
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

file_result<> data_file::open(const std::string& path, file_access access) {
    close();
    const file_result<int> opened = open_regular_file(path, access == file_access::read_write ? O_RDWR : O_RDONLY);
    if (!opened) {
        // A folder opened in the moment after its check.
        if (opened.error().error == EISDIR) return file_error{file_step::open, 0, file_kind::folder};
        return opened.error();
    }
    fd_ = *opened;
    return {};
}

void data_file::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool data_file::is_named_by(const std::string& path) const {
    struct stat open_file {};
    struct stat named_file {};
    return is_open() && ::fstat(fd_, &open_file) == 0 && ::stat(path.c_str(), &named_file) == 0 &&
           same_file(open_file, named_file);
}

file_result<std::size_t> data_file::read_at(long offset, void* data, std::size_t size) const {
    char* bytes = static_cast<char*>(data);
    std::size_t done = 0;
    while (done < size) {
        ssize_t got = ::pread(fd_, bytes + done, size - done, static_cast<off_t>(offset) + static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return file_error{file_step::read, errno};
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

file_result<> data_file::read_exactly(long offset, void* data, std::size_t size) const {
    const file_result<std::size_t> got = read_at(offset, data, size);
    if (!got) return got.error();
    // Shorter than it was a moment ago.
    if (*got != size) return file_error{file_step::read, EIO};
    return {};
}

file_result<long> data_file::length() const {
    const off_t end = ::lseek(fd_, 0, SEEK_END);
    if (end < 0) return file_error{file_step::read, errno};
    return static_cast<long>(end);
}

file_result<file_status> data_file::status() const {
    struct stat found {};
    if (::fstat(fd_, &found) != 0) return file_error{file_step::read, errno};
    return file_status{static_cast<long>(found.st_size), found.st_uid, found.st_gid, found.st_mode & 07777u};
}

namespace {

// The exclusive lock on the open file: at once, or after waiting as the
// waiter allows. False only when the waiter gave up.
bool take_lock(int fd, const lock_waiter& waiter) {
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        int result = ::flock(fd, waiter ? LOCK_EX | LOCK_NB : LOCK_EX);
        if (result == 0) return true;
        if (errno == EINTR) continue;
        // A file system without locks: on without one.
        if (errno != EWOULDBLOCK) return true;
        auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start);
        if (!waiter(waited)) return false;
        std::this_thread::sleep_for(lock_retry_interval);
    }
}

}  // namespace

file_result<> data_file::lock_named(const std::string& path, const lock_waiter& waiter) {
    for (;;) {
        if (!is_open()) {
            if (file_result<> opened = open(path); !opened) return opened;
        }
        if (!take_lock(fd_, waiter)) return file_error{file_step::lock};
        if (is_named_by(path)) return {};
        close();
    }
}

void data_file::unlock() {
    if (is_open()) ::flock(fd_, LOCK_UN);
}

file_result<> file_replacement::resolve(const std::string& path) {
    std::unique_ptr<char, memory_releaser> real(::realpath(path.c_str(), nullptr));
    if (!real) return file_error{file_step::read, errno};
    struct stat found {};
    if (::stat(real.get(), &found) != 0) return file_error{file_step::read, errno};
    if (!S_ISREG(found.st_mode)) return file_error{file_step::open, 0, file_kind::other};
    std::string resolved = real.get();
    std::size_t slash = resolved.rfind('/');
    folder_ = slash == 0 ? "/" : resolved.substr(0, slash);
    name_ = resolved.substr(slash + 1);
    return {};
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

namespace {

// Steps 2 to 5 of a replacement, once the new file is written and flushed.
file_result<> put_new_in_place(const std::string& folder, const replacement_paths& paths, new_file& out,
                               const data_file& current, const file_status& old_file) {
    auto failure = [](file_step failed) { return file_error{failed, errno}; };
    HARNEX_SEAM(after_replacement_step, 2);
    old_file_name kept(paths, current, old_file);
    if (!kept.made()) return failure(file_step::backup);
    HARNEX_SEAM(after_replacement_step, 3);
    if (const file_result<> renamed = out.rename_to(paths.path); !renamed)
        return file_error{file_step::rename, renamed.error().error};
    HARNEX_SEAM(after_replacement_step, 4);
    if (!kept.rename_to(paths.backup_path)) return failure(file_step::keep_backup);
    HARNEX_SEAM(after_replacement_step, 5);
    if (!sync_folder(folder)) return failure(file_step::sync_folder);
    HARNEX_SEAM(after_replacement_step, 6);
    return {};
}

}  // namespace

file_result<> file_replacement::replace(const data_file& current, const file_status& old_file,
                                        std::string_view backup_name, std::span<const file_piece> pieces,
                                        std::optional<unsigned>& other_group) const {
    file_result<std::unique_ptr<new_file>> made = make_new(old_file, other_group);
    if (!made) return made.error();
    new_file& out = **made;
    auto failure = [](long failed_at = -1) {
        return file_error{file_step::write, errno, file_kind::regular, failed_at};
    };
    block_writer blocks(out);
    for (const file_piece& piece : pieces)
        if (!blocks.add(current.descriptor(), piece)) return failure(blocks.written());
    if (!blocks.flush()) return failure(blocks.written());
    if (!flushed(out)) return failure();
    return put_in_place(out, current, old_file, backup_name);
}

file_result<std::unique_ptr<new_file>> file_replacement::make_new(const file_status& old_file,
                                                                  std::optional<unsigned>& other_group) const {
    auto out = std::make_unique<new_file>(folder_ + "/" + name_, new_file_infix);
    if (!out->is_open()) return file_error{file_step::write, out->made().error().error};
    if (!give_owner_and_mode(out->descriptor(), old_file, other_group)) return file_error{file_step::write, errno};
    HARNEX_SEAM(after_replacement_step, 1);
    return out;
}

file_result<> file_replacement::put_in_place(new_file& out, const data_file& current, const file_status& old_file,
                                             std::string_view backup_name) const {
    const replacement_paths paths{folder_ + "/" + name_, folder_ + "/" + std::string(backup_name)};
    return put_new_in_place(folder_, paths, out, current, old_file);
}

std::string group_name(unsigned group) {
    std::vector<char> buffer(4096);
    struct group entry {};
    struct group* found = nullptr;
    while (::getgrgid_r(static_cast<gid_t>(group), &entry, buffer.data(), buffer.size(), &found) == ERANGE &&
           buffer.size() < (std::size_t{1} << 20))
        buffer.resize(buffer.size() * 2);
    return found != nullptr ? std::string(found->gr_name) : std::to_string(group);
}

}  // namespace harnex
