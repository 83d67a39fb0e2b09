// Data files: a file opened for reading and writing under an exclusive
// lock, and its replacement as a whole by a complete new file written
// beside it and renamed over it, with the file as it was kept as a backup,
// so that a failure or a kill at any moment leaves either the old file,
// byte for byte, or the complete new one.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace harnex {

// What a replacement takes over from the file it replaces.
struct file_status {
    long size = 0;
    unsigned owner = 0;
    unsigned group = 0;
    unsigned mode = 0;  // the permission bits
};

// A file open for reading and writing, closed when it goes. Failures leave
// errno saying why.
class data_file {
public:
    data_file() = default;
    data_file(data_file&& other) noexcept;
    data_file& operator=(data_file&& other) noexcept;
    ~data_file();

    // Opens the file in place of the one open before; false when it cannot.
    bool open(const std::string& path);
    void close();
    bool is_open() const { return fd_ >= 0; }

    // One read of at most size bytes at the offset: the bytes read, 0 at
    // the end of the file, or -1.
    long read_at(long offset, void* data, std::size_t size) const;
    // Reads size bytes from the start, in as many reads as it takes. A file
    // shorter than that fails with EIO.
    bool read_from_start(void* data, std::size_t size) const;
    // The file's length in bytes, or -1.
    long length() const;
    bool status(file_status& status) const;

    // Takes the exclusive lock on the file the path names, waiting for it.
    // When another program replaced the file while this one waited, the new
    // file is opened (which gives up the lock on the old one) and locked
    // instead. Where the file system has no locks, it goes on without one.
    // False when the named file cannot be opened.
    bool lock_named(const std::string& path);
    void unlock();

private:
    int fd_ = -1;
};

// The file a path stands for after any symbolic links, in its own folder,
// where its replacement is written and its backup kept. A symbolic link
// thus keeps naming the replaced file; a name that is one of several hard
// links becomes a file of its own.
class file_replacement {
public:
    // Finds the file; false when it cannot.
    bool resolve(const std::string& path);
    const std::string& folder() const { return folder_; }
    const std::string& name() const { return name_; }

    // Removes the new files that killed replacements left beside the file.
    // Called with the lock held, so that no other replacement is writing one.
    void remove_leftovers() const;

    enum class step { none, write, backup, rename };
    struct outcome {
        step failed = step::none;
        int error = 0;        // the errno of the failure
        long failed_at = -1;  // the byte of the new file whose write failed, or -1
    };

    // Puts the bytes in the file's place: writes them to a new file beside
    // it with the old file's owner and group (where the system allows) and
    // permissions and flushes it; keeps the old file, which `current` holds
    // open, as backup_name in the same folder (a second name of it, or a
    // copy where there are no hard links); renames the new file over the
    // old one and flushes the folder. The new file is written over the last
    // backup's blocks when that is a file of its own with the old file's
    // owner and group, so a replacement that fails while writing may leave
    // no backup; the file itself is untouched until the rename.
    outcome replace(const data_file& current, const file_status& old_file, std::string_view backup_name,
                    const void* bytes, std::size_t size) const;

private:
    std::string folder_;
    std::string name_;
};

}  // namespace harnex
