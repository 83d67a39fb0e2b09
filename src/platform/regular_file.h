// Regular files: opened without harm (the database's file too), read, and
// made beside a name and put in its place. Anything else
// a name may stand for (a folder, a device, a FIFO, a socket) is refused
// before it is opened, so that no read blocks, none runs on without end
// and no device sees an open; a symbolic link to a regular file is
// followed.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "util/result.h"

namespace harnex {

// A descriptor of a regular file opened with the flags (O_RDONLY or O_RDWR
// and the like), or -1: then `error` is the errno of a failure, or 0 and
// `other_kind` the file type of what the name stands for instead. The name
// is looked at before it is opened, for a device may act on an open (a
// serial line raises its DTR), and what was opened is checked again, in
// case the name changed in between; an open of a FIFO does not wait.
struct regular_open {
    int fd = -1;
    int error = 0;
    unsigned other_kind = 0;  // the st_mode type bits when not regular
};
regular_open open_regular_file(const std::string& path, int flags);

// A regular file open for reading, closed when it goes.
class regular_file {
public:
    regular_file() = default;
    regular_file(regular_file&& other) noexcept;
    regular_file& operator=(regular_file&& other) noexcept;
    regular_file(const regular_file&) = delete;
    regular_file& operator=(const regular_file&) = delete;
    ~regular_file();

    // Opens the file the path names, or says why not: the system's reason
    // ("No such file or directory"), or what else the name is ("a folder,
    // not a file").
    static result<regular_file> open(const std::string& path);

    // The file's length when it was opened.
    long size() const { return size_; }
    // Reads up to size bytes at the offset, in as many reads as it takes:
    // the bytes read, fewer only at the end of the file; the system's
    // reason when a read fails.
    result<std::size_t> read_at(long offset, void* data, std::size_t size) const;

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

// What a creation of a whole file came to.
enum class creation { created, exists, failed };
struct creation_outcome {
    creation status = creation::created;
    std::string error;  // why it failed
};

// A file being made beside a name, to be linked or renamed into place once
// it is complete; removed when it goes without having been placed. Several
// threads may write and read parts of it at once. The failures of its
// making, writing and flushing are errno values, as the system gives them,
// for the change path that names their causes.
class new_file {
public:
    // An empty file beside the path, named PATH INFIX and six letters
    // ("database.dat.new-k3Fq9z"), made with 0666 for the kernel to take
    // the user's mask from; not open, with errno, when it cannot be made.
    explicit new_file(const std::string& path, std::string_view infix = ".new-");
    new_file(const new_file&) = delete;
    new_file& operator=(const new_file&) = delete;
    ~new_file();

    bool is_open() const { return fd_ >= 0; }
    // The descriptor, for the owner and permissions of the file it is to
    // replace.
    int descriptor() const { return fd_; }

    // Writes the bytes at the offset, in as many writes as it takes: 0, or
    // the errno of the failure, with how many of the bytes went in before
    // it in `written` when given.
    int write_at(long offset, std::string_view bytes, std::size_t* written = nullptr) const;
    // Lets the disk begin on bytes written rather than wait for the flush,
    // which still waits for all of them: worth it for a large file written
    // in parts, not for one write of a small one.
    void start_flush(long offset, std::size_t size) const;
    // Reads up to size bytes at the offset: the bytes read, fewer only at
    // the end of the file.
    result<std::size_t> read_at(long offset, void* data, std::size_t size) const;

    // Flushes the file to the disk, running `meanwhile` on this thread while
    // the disk works (first, without a thread to flush on): 0, or the errno
    // of a failed flush.
    template <typename work>
    int flush(work&& meanwhile);
    // The same with nothing to do meanwhile, on this thread.
    int flush() const;

    // Closes the flushed file and links it into place as the path, which
    // only succeeds when no file of that name exists (then nothing is left
    // behind and the outcome is exists), and flushes the folder.
    creation_outcome place_as(const std::string& path);
    // Closes the flushed file and renames it to the path, in its folder;
    // false with errno on a failure.
    bool rename_to(const std::string& path);
    // Closes the flushed file and gives up its name, which it no longer
    // removes; none, with errno, when the close fails.
    std::optional<std::string> release();

private:
    void discard();
    int flush_with(void (*meanwhile)(void*), void* context);

    int fd_ = -1;
    std::string name_;
};

template <typename work>
int new_file::flush(work&& meanwhile) {
    return flush_with([](void* context) { (*static_cast<std::remove_reference_t<work>*>(context))(); }, &meanwhile);
}

// Creates the file with the bytes, all or nothing: writes them to a new
// file beside it and places it as the path, as new_file does.
creation_outcome create_whole_file(const std::string& path, std::string_view bytes);
// The same with the bytes of the pieces, one after the other.
creation_outcome create_whole_file(const std::string& path, std::span<const std::string_view> pieces);

}  // namespace harnex
