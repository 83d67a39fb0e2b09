/*
 * Opening fixes the record count from the file's size, and the block walk goes by that count from
 * then on. Single records and blocks both pass through read(), which reports a failed or short
 * read on err, so its callers only hand the failure on.
 */
#include "cli/device_file.h"

#include <memory>
#include <vector>

namespace harnex {
namespace {

// About 1 MiB of records: large reads, a small buffer.
constexpr std::size_t block_records = (std::size_t{1} << 20) / record_size;

}  // namespace

std::optional<device_file> device_file::open(const std::string& path, std::ostream& err) {
    result<regular_file> file = regular_file::open(path);
    if (!file) {
        err << "harnex-cli: " << path << ": " << file.error() << '\n';
        return std::nullopt;
    }
    const long size = file->size();
    // An empty file passes and gives a count of 0.
    if (size % static_cast<long>(record_size) != 0) {
        err << "harnex-cli: " << path << ": damaged: " << size << " bytes is not a whole number of "
            << record_size << "-byte records\n";
        return std::nullopt;
    }
    return device_file(path, std::move(*file), static_cast<std::size_t>(size) / record_size);
}

bool device_file::read(std::size_t first, device_record* records, std::size_t count,
                       std::ostream& err) const {
    const std::size_t bytes = count * record_size;
    const result<std::size_t> got =
        file_.read_at(static_cast<long>(first * record_size), records, bytes);
    if (!got) {
        err << "harnex-cli: " << path_ << ": " << got.error() << '\n';
        return false;
    }
    // A read that ends early still counts as a success, so the length is checked apart; otherwise
    // the tail of records would go unfilled.
    if (*got != bytes) {
        err << "harnex-cli: " << path_ << ": shorter than when it was opened\n";
        return false;
    }
    return true;
}

std::optional<device_record> device_file::record(std::size_t index, std::ostream& err) const {
    device_record record;
    if (!read(index, &record, 1, err)) return std::nullopt;
    return record;
}

bool device_file::each_block(const block_visitor& visit, std::ostream& err) const {
    // One buffer serves every block, so a visitor's span holds good only during its call.
    const std::unique_ptr<device_record[]> block(new device_record[std::min(block_records, count_)]);
    for (std::size_t first = 0; first < count_; first += block_records) {
        // The last block may be short: with blocks of 1000, 2500 records come as 1000, 1000 and
        // 500.
        const std::size_t count = std::min(block_records, count_ - first);
        if (!read(first, block.get(), count, err)) return false;
        visit(std::span<const device_record>(block.get(), count), first);
    }
    return true;
}

}  // namespace harnex
