// Data files: a regular file opened for reading and writing under an
// exclusive lock, and its replacement as a whole by a complete new file
// written beside it and renamed over it, with the file as it was kept as a
// backup, so that a failure or a kill at any moment leaves either the old
// file, byte for byte, or the complete new one, and a failure before the
// new file is in place leaves the backup as it was too.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/file_error.h"
#include "platform/regular_file.h"

namespace harnex {

// What a replacement takes over from the file it replaces.
struct file_status {
    long size = 0;
    unsigned owner = 0;
    unsigned group = 0;
    unsigned mode = 0;  // the permission bits
};

// Called while a lock is held by another program, between tries about
// lock_retry_interval apart, with the time waited so far; it returns false
// to give up the wait.
using lock_waiter = std::function<bool(std::chrono::milliseconds waited)>;
inline constexpr std::chrono::milliseconds lock_retry_interval{50};

// Whether a file is opened to be read and changed, or only read.
enum class file_access { read_write, read_only };

// A file open for reading (and writing), closed when it goes.
class data_file {
public:
    data_file() = default;
    data_file(data_file&& other) noexcept;
    data_file& operator=(data_file&& other) noexcept;
    ~data_file();

    // Opens the regular file in place of the one open before, which is
    // closed whatever the outcome. A device or a FIFO is never opened in a
    // way that waits, and never read.
    file_result<> open(const std::string& path, file_access access = file_access::read_write);
    void close();
    bool is_open() const { return fd_ >= 0; }
    // Whether the path still names the open file (the same device and
    // inode); false when it names another file or none.
    bool is_named_by(const std::string& path) const;

    // Reads up to size bytes from the offset, in as many reads as it
    // takes: the bytes read, fewer only at the end of the file.
    file_result<std::size_t> read_at(long offset, void* data, std::size_t size) const;
    // Reads size bytes from the offset; a file shorter than that fails
    // with EIO.
    file_result<> read_exactly(long offset, void* data, std::size_t size) const;
    // The file's length in bytes.
    file_result<long> length() const;
    file_result<file_status> status() const;

    // Takes the exclusive lock on the file the path names. While another
    // program holds it, the waiter (when given) is called between tries;
    // without one, the wait has no end, and when the waiter gives up, the
    // step is lock. When another program replaced the file meanwhile, the
    // new file is opened (which gives up the lock on the old one) and
    // locked instead. Where the file system has no locks, it goes on
    // without one.
    file_result<> lock_named(const std::string& path, const lock_waiter& waiter = {});
    void unlock();

    int descriptor() const { return fd_; }

private:
    int fd_ = -1;
};

// A piece of a replacement's contents: bytes in memory, or (bytes null) a
// range of the file being replaced.
struct file_piece {
    const void* bytes = nullptr;
    long offset = 0;  // in the file being replaced, when bytes is null
    std::size_t size = 0;
};

// The file a path stands for after any symbolic links, in its own folder,
// where its replacement is written and its backup kept. A symbolic link
// thus keeps naming the replaced file; a name that is one of several hard
// links becomes a file of its own.
class file_replacement {
public:
    // Finds the file; a name that is no regular file fails with its kind.
    file_result<> resolve(const std::string& path);
    const std::string& folder() const { return folder_; }
    const std::string& name() const { return name_; }

    // Removes what killed replacements left beside the file: new files and
    // temporary names of the old file. Called with the lock held, so that
    // no other replacement is making one.
    void remove_leftovers() const;

    // Puts the pieces, one after the other, in the file's place:
    //  1. writes them to a fresh file beside it (never over an old file's
    //     blocks) with the old file's owner and group (where the system
    //     allows: else its group alone, else neither) and permissions, and
    //     flushes it to the disk;
    //  2. gives the old file, which `current` holds open, a temporary
    //     second name (or a copy, where there are no hard links);
    //  3. renames the new file over the old one: the replacement is made;
    //  4. renames the temporary name to backup_name in the same folder;
    //  5. flushes the folder.
    // A failure names its step (write for any of step 1); one before step
    // 3 leaves the file and its backup as they were and removes what it
    // made. other_group gets the group the new file belongs to when it
    // could not keep the old file's (the user who changed it is no member).
    file_result<> replace(const data_file& current, const file_status& old_file, std::string_view backup_name,
                          std::span<const file_piece> pieces, std::optional<unsigned>& other_group) const;

    // Step 1 left to the caller: the fresh file beside the file, with the
    // old file's owner, group and permissions (other_group as above), for
    // the caller to write and flush, and then put in the file's place
    // (steps 2 to 5).
    file_result<std::unique_ptr<new_file>> make_new(const file_status& old_file,
                                                    std::optional<unsigned>& other_group) const;
    file_result<> put_in_place(new_file& out, const data_file& current, const file_status& old_file,
                               std::string_view backup_name) const;

private:
    std::string folder_;
    std::string name_;
};

// The name of the group, or its number when it has none.
std::string group_name(unsigned group);

}  // namespace harnex
