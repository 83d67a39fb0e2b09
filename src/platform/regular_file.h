// Regular files: opened without harm (the database's file too), read, and
// made beside a name and put in its place. Anything else
// a name may stand for (a folder, a device, a FIFO, a socket) is refused
// before it is opened, so that no read blocks, none runs on without end
// and no device sees an open; a symbolic link to a regular file is
// followed.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "platform/file_error.h"

namespace harnex {

// A descriptor of a regular file opened with the flags (O_RDONLY or O_RDWR
// and the like), or why not: the errno, or what else the name stands for.
// The name is looked at before it is opened, for a device may act on an
// open (a serial line raises its DTR), and what was opened is checked
// again, in case the name changed in between; an open of a FIFO does not
// wait.
file_result<int> open_regular_file(const std::string& path, int flags);

// A regular file open for reading, closed when it goes.
class regular_file {
public:
    regular_file() = default;
    regular_file(regular_file&& other) noexcept;
    regular_file& operator=(regular_file&& other) noexcept;
    regular_file(const regular_file&) = delete;
    regular_file& operator=(const regular_file&) = delete;
    ~regular_file();

    // Opens the file the path names, or says why not.
    static file_result<regular_file> open(const std::string& path);

    // The file's length when it was opened.
    long size() const { return size_; }
    // Reads up to size bytes at the offset, in as many reads as it takes:
    // the bytes read, fewer only at the end of the file.
    file_result<std::size_t> read_at(long offset, void* data, std::size_t size) const;

private:
    explicit regular_file(int fd, long size) : fd_(fd), size_(size) {}
    int fd_ = -1;
    long size_ = 0;
};

// The pattern with its last unique_letters characters replaced by random
// letters and digits, for a name beside another that no one else uses.
inline constexpr std::size_t unique_letters = 6;
std::string unique_name(std::string pattern);

// Whether no file of the name exists, not even a symbolic link.
bool name_is_free(const std::string& path);

// A file being made beside a name, to be linked or renamed into place once
// it is complete; removed when it goes without having been placed. Several
// threads may write parts of it at once.
class new_file {
public:
    // An empty file beside the path, named PATH INFIX and six letters
    // ("database.dat.new-k3Fq9z"), made with 0666 for the kernel to take
    // the user's mask from; not open when it cannot be made (made() says
    // why).
    explicit new_file(const std::string& path, std::string_view infix = ".new-");
    new_file(const new_file&) = delete;
    new_file& operator=(const new_file&) = delete;
    ~new_file();

    bool is_open() const { return fd_ >= 0; }
    // Nothing, or why the file could not be made (step create).
    file_result<> made() const;
    // The descriptor, for the owner and permissions of the file it is to
    // replace.
    int descriptor() const { return fd_; }

    // Writes the bytes at the offset, in as many writes as it takes; a
    // failure (step create) names the byte whose write failed.
    file_result<> write_at(long offset, std::string_view bytes) const;
    // Lets the disk begin on bytes written rather than wait for the flush,
    // which still waits for all of them: worth it for a large file written
    // in parts, not for one write of a small one.
    void start_flush(long offset, std::size_t size) const;
    // Flushes the file to the disk (step create on a failure).
    file_result<> flush() const;

    // Closes the flushed file and links it into place as the path, which
    // only succeeds when no file of that name exists (else nothing is left
    // behind and the step is exists), and flushes the folder.
    file_result<> place_as(const std::string& path);
    // Closes the flushed file and renames it to the path, in its folder
    // (step rename on a failure).
    file_result<> rename_to(const std::string& path);
    // Closes the flushed file and gives up its name, which it no longer
    // removes.
    file_result<std::string> release();

private:
    void discard();

    int fd_ = -1;
    int error_ = 0;  // why it could not be made
    std::string name_;
};

// Creates the file with the bytes of the pieces, one after the other, all
// or nothing: writes them to a new file beside it and places it as the
// path, as new_file does.
file_result<> create_whole_file(const std::string& path, std::span<const std::string_view> pieces);

}  // namespace harnex
