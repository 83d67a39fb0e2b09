/*
 * Opens the database through storage and reads its records, turning each failure into one line on
 * err. open_for_reading has to succeed first, since the two readers take no path and work on the
 * file storage then holds open. Both pass storage's answer through read_whole, which accepts only
 * the exact number of records asked for.
 */
#include "cli/database_reads.h"

#include "cli/failure_words.h"

namespace harnex {
namespace {

void say(const std::string& text, std::ostream& err) {
    err << "harnex-cli: " << db_file_name() << ": " << text << '\n';
}

// Whether the read gave the records wanted, after a message when not.
bool read_whole(const file_result<std::size_t>& got, std::size_t wanted, std::ostream& err) {
    if (!got) {
        say(file_cause(got.error()), err);
        return false;
    }
    // A read can succeed and still give fewer records than asked, so the count is compared as
    // well.
    if (*got != wanted) {
        say("shorter than when it was opened", err);
        return false;
    }
    return true;
}

}  // namespace

std::optional<std::size_t> open_for_reading(const std::string& path, std::ostream& err) {
    if (!db_open_file(path, file_access::read_only)) {
        say(file_cause(db_open_failure()), err);
        return std::nullopt;
    }
    const file_result<long> size = db_file_bytes();
    if (!size) {
        say(file_cause(size.error()), err);
        return std::nullopt;
    }
    // An empty file passes this test and gives a count of 0, which is a value and not nullopt.
    if (*size % static_cast<long>(record_size) != 0) {
        say("damaged: " + std::to_string(*size) + " bytes is not a whole number of " + std::to_string(record_size) +
                "-byte records",
            err);
        return std::nullopt;
    }
    return static_cast<std::size_t>(*size) / record_size;
}

std::optional<device_record> read_record(std::size_t index, std::ostream& err) {
    device_record record;
    if (!read_whole(db_read_records(index, 1, &record), 1, err)) return std::nullopt;
    return record;
}

bool read_each_block(std::size_t count, const record_block_visitor& visit, std::ostream& err) {
    return read_whole(db_each_block(count, visit), count, err);
}

}  // namespace harnex
