// Why a file could not be opened, read, made or put in its place: the step
// that failed and the system's errno for it. Every operation on files in
// the platform reports its failure so; the layers above turn it into their
// own words, each in one place.
#pragma once

#include <utility>
#include <variant>

namespace harnex {

enum class file_step : unsigned char {
    open,    // the name could not be opened, or stands for no regular file
    lock,    // the wait for another program's lock was given up (no errno)
    read,    // a read failed, or the file ended before it should (EIO)
    create,  // a new file could not be made, written or flushed, or linked as the name
    exists,  // the name was taken meanwhile, so the new file was not linked (no errno)
    write,   // the new file of a replacement could not be made, written or flushed
    backup,  // the old file could not be given a temporary name
    rename,  // the new file could not take the old one's place
    // The replacement is made; only what follows it failed.
    keep_backup,  // the temporary name could not become the backup
    sync_folder,  // the folder could not be flushed
};

// What a name stands for when it is no regular file.
enum class file_kind : unsigned char { regular, folder, device, fifo, socket, other };

struct file_error {
    file_step step = file_step::open;
    int error = 0;                        // the errno; 0 for a name that is no regular file
    file_kind kind = file_kind::regular;  // what the name is instead, when it is no regular file
    long failed_at = -1;                  // the byte of a new file whose write failed, or -1

    bool not_regular() const { return kind != file_kind::regular; }
    // The file holds the new contents; the failure came after.
    bool after_replacement() const { return step >= file_step::keep_backup; }
};

// An operation's value, or the error of why there is none; file_result<>
// is the outcome of one that has no value.
template <typename T = void>
class [[nodiscard]] file_result {
public:
    file_result(T value) : outcome_(std::in_place_index<0>, std::move(value)) {}
    file_result(file_error error) : outcome_(std::in_place_index<1>, error) {}

    bool ok() const { return outcome_.index() == 0; }
    explicit operator bool() const { return ok(); }
    T& operator*() { return std::get<0>(outcome_); }
    const T& operator*() const { return std::get<0>(outcome_); }
    T* operator->() { return &std::get<0>(outcome_); }
    const T* operator->() const { return &std::get<0>(outcome_); }
    // Only when !ok().
    const file_error& error() const { return std::get<1>(outcome_); }

private:
    std::variant<T, file_error> outcome_;
};

template <>
class [[nodiscard]] file_result<void> {
public:
    file_result() = default;
    file_result(file_error error) : failed_(true), error_(error) {}

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    // Only when !ok().
    const file_error& error() const { return error_; }

private:
    bool failed_ = false;
    file_error error_;
};

}  // namespace harnex
