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
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/regular_files.h"

namespace harnex {

// What a replacement takes over from the file it replaces.
struct file_status {
    long size = 0;
    unsigned owner = 0;
    unsigned group = 0;
    unsigned mode = 0;  // the permission bits
};

// How an opening or a lock went. A name that exists but is not a regular
// file (a folder, a device, a FIFO, a socket) is refused before anything is
// read from it.
enum class open_status {
    opened,
    failed,       // errno says why
    not_regular,  // nothing was opened
    given_up,     // the wait for another program's lock was given up
};

// Called while a lock is held by another program, between tries about
// lock_retry_interval apart, with the time waited so far; it returns false
// to give up the wait.
using lock_waiter = std::function<bool(std::chrono::milliseconds waited)>;
inline constexpr std::chrono::milliseconds lock_retry_interval{50};

// A file open for reading and writing, closed when it goes. Failures leave
// errno saying why.
class data_file {
public:
    data_file() = default;
    data_file(data_file&& other) noexcept;
    data_file& operator=(data_file&& other) noexcept;
    ~data_file();

    // Opens the regular file in place of the one open before, which is
    // closed whatever the outcome. A device or a FIFO is never opened in a
    // way that waits, and never read.
    open_status open(const std::string& path);
    void close();
    bool is_open() const { return fd_ >= 0; }
    // Whether the path still names the open file (the same device and
    // inode); false when it names another file or none.
    bool is_named_by(const std::string& path) const;

    // One read of at most size bytes at the offset: the bytes read, 0 at
    // the end of the file, or -1.
    long read_at(long offset, void* data, std::size_t size) const;
    // Reads size bytes from the offset, in as many reads as it takes. A
    // file shorter than that fails with EIO.
    bool read_exactly(long offset, void* data, std::size_t size) const;
    // The file's length in bytes, or -1.
    long length() const;
    bool status(file_status& status) const;

    // Takes the exclusive lock on the file the path names. While another
    // program holds it, the waiter (when given) is called between tries;
    // without one, the wait has no end. When another program replaced the
    // file meanwhile, the new file is opened (which gives up the lock on
    // the old one) and locked instead. Where the file system has no locks,
    // it goes on without one.
    open_status lock_named(const std::string& path, const lock_waiter& waiter = {});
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
    // Finds the file; false when it cannot (errno), or when it is not a
    // regular file (errno 0).
    bool resolve(const std::string& path);
    const std::string& folder() const { return folder_; }
    const std::string& name() const { return name_; }

    // Removes what killed replacements left beside the file: new files and
    // temporary names of the old file. Called with the lock held, so that
    // no other replacement is making one.
    void remove_leftovers() const;

    enum class step {
        none,
        declined,       // the filler made no file to put in place
        write,          // the new file could not be made, written or flushed
        backup,         // the old file could not be given a temporary name
        rename,         // the new file could not take the file's place
        // The replacement is made; only what follows it failed.
        keep_backup,    // the temporary name could not become backup_name
        sync_folder,    // the folder could not be flushed
    };
    struct outcome {
        step failed = step::none;
        int error = 0;        // the errno of the failure
        long failed_at = -1;  // the byte of the new file whose write failed, or -1
        // The group the new file belongs to when it is in place but could
        // not keep the old file's (the user who changed it is no member).
        std::optional<unsigned> other_group = std::nullopt;
        // Whether the file now holds the new contents.
        bool made() const { return failed == step::none || failed >= step::keep_backup; }
    };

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
    // A failure before step 3 leaves the file and its backup as they were
    // and removes what it made.
    outcome replace(const data_file& current, const file_status& old_file, std::string_view backup_name,
                    std::span<const file_piece> pieces) const;

    // The same with a new file that `fill` writes and flushes: made beside
    // the file with the old file's owner, group and permissions, it takes
    // the file's place (steps 2 to 5) when `fill` gives 0; the errno of a
    // failed write or flush gives step write, a negative number declined,
    // and the new file is removed.
    using filler = std::function<int(draft_file& file)>;
    outcome replace_with(const data_file& current, const file_status& old_file, std::string_view backup_name,
                         const filler& fill) const;

private:
    std::string folder_;
    std::string name_;
};

// The name of the group, or its number when it has none.
std::string group_name(unsigned group);

}  // namespace harnex
