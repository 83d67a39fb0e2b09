#include "cli/import_text.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <thread>

#include "cli/failure_words.h"
#include "domain/record_order.h"
#include "platform/regular_file.h"
#include "util/parallel.h"
#include "util/test_seams.h"

namespace harnex {
namespace {

// Each part reads its text in blocks of this size.
constexpr std::size_t read_block = std::size_t{1} << 15;
// A text is split into parts of at least this size, and at most this
// many, each on a core of its own.
constexpr long least_part = long{1} << 19;
constexpr unsigned most_parts = 8;
// How far past a part's nominal start a blank line is looked for.
constexpr std::size_t split_window = std::size_t{1} << 16;
// How many records a part hands to storage's sink at a time.
constexpr std::size_t early_records = 256;

// The bytes [first, end) of the file, a block at a time; the system's
// reason when a read fails.
template <typename take_block>
file_result<> read_range(const regular_file& file, long first, long end, char* buffer, take_block&& take) {
    for (long at = first; at < end;) {
        const std::size_t wanted = std::min(read_block, static_cast<std::size_t>(end - at));
        const file_result<std::size_t> got = file.read_at(at, buffer, wanted);
        if (!got) return got.error();
        if (*got == 0) break;
        take(std::string_view(buffer, *got));
        at += static_cast<long>(*got);
    }
    return {};
}

// Where a part begins at or after `from`: just after the first blank line
// that begins after it, or the end when none does within the window.
file_result<long> split_after(const regular_file& file, long from, long end, char* window) {
    const std::size_t wanted = std::min(split_window, static_cast<std::size_t>(end - from));
    const file_result<std::size_t> got = file.read_at(from, window, wanted);
    if (!got) return got.error();
    const std::string_view text(window, *got);
    std::size_t line = text.find('\n');
    while (line != std::string_view::npos) {
        const std::size_t line_end = text.find('\n', line + 1);
        if (line_end == std::string_view::npos) break;
        if (is_blank_line(text.substr(line + 1, line_end - line - 1))) return from + static_cast<long>(line_end) + 1;
        line = line_end;
    }
    return end;
}

// One part of the text: its bytes, then its count of lines and devices,
// then its devices in the slots from `first_device` on.
struct text_part {
    long first = 0;
    long end = 0;
    int lines = 0;
    std::size_t devices = 0;
    std::size_t first_device = 0;
    int lines_before = 0;
    std::vector<imported_devices::refusal> refusals;
    std::string failure;  // why it could not be read
    bool changed = false;  // its text was not the one counted
    bool sorted = true;  // its records are sorted by key
    bool rising = true;  // each key is above the one before, and no device is refused
    bool written = false;  // all its records went to the sink
};

// Hands a part's records to storage's sink while they rise, a few hundred
// at a time; gives up for good once one does not.
class early_writer {
public:
    early_writer(import_sink* sink, const record_list& records, std::size_t first)
        : sink_(sink), records_(records), first_unwritten_(first) {}
    // The records up to `end` are read and still rise.
    void read_to(std::size_t end) {
        if (sink_ != nullptr && end - first_unwritten_ >= early_records) write_to(end);
    }
    void stop() { sink_ = nullptr; }
    // Hands on the rest; whether every record went to the sink.
    bool finish(std::size_t end) {
        if (sink_ != nullptr && end > first_unwritten_) write_to(end);
        return sink_ != nullptr;
    }

private:
    void write_to(std::size_t end) {
        sink_->write(first_unwritten_, std::span(records_.data() + first_unwritten_, end - first_unwritten_));
        first_unwritten_ = end;
    }

    import_sink* sink_;
    const record_list& records_;
    std::size_t first_unwritten_;
};

void count_part(const regular_file& file, text_part& part, char* buffer) {
    device_list_counter counter(part.first == 0);
    const file_result<> read = read_range(file, part.first, part.end, buffer,
                                          [&counter](std::string_view block) { counter.read(block); });
    if (!read) part.failure = file_cause(read.error());
    counter.finish();
    part.lines = counter.lines();
    part.devices = counter.devices();
}

void read_part(const regular_file& file, const device_list_options& options, import_sink* sink,
               imported_devices& devices, text_part& part, char* buffer) {
    std::size_t taken = 0;
    early_writer writer(sink, devices.records, part.first_device);
    const device_list_reader::sink take = [&](const listed_device& device) {
        if (taken == part.devices) {
            part.changed = true;
            return;
        }
        const std::size_t slot = part.first_device + taken++;
        devices.records[slot] = device.record;
        devices.lines[slot] = device.problem.empty() ? device.line : device.problem_line;
        const int order = taken == 1 ? -1 : db_compare_keys(devices.records[slot - 1], device.record);
        part.sorted = part.sorted && order <= 0;
        if (!device.problem.empty()) part.refusals.push_back({slot, device.problem});
        if (part.rising && (order >= 0 || !device.problem.empty())) {
            part.rising = false;
            writer.stop();
        }
        writer.read_to(slot + 1);
    };
    device_list_reader reader(options, part.lines_before);
    const file_result<> read = read_range(file, part.first, part.end, buffer,
                                          [&](std::string_view block) { reader.read(block, take); });
    if (!read) part.failure = file_cause(read.error());
    reader.finish(take);
    if (taken != part.devices) part.changed = true;
    part.written = writer.finish(part.first_device + taken);
}

// Runs the step on each part at once, a part on each core; a part that
// runs out of memory fails.
template <typename step_type>
void each_part_at_once(std::vector<text_part>& parts, char* buffers, step_type&& step) {
    run_at_once(parts.size(), [&](std::size_t i) {
        try {
            step(parts[i], buffers + i * read_block);
        } catch (const std::bad_alloc&) {
            parts[i].failure = std::strerror(ENOMEM);
        }
    });
}

// Counts the parts, lets `counted` make room for their devices, then reads
// them, each step on all parts at once.
template <typename between>
void count_and_read(const regular_file& file, const device_list_options& options, import_sink* sink,
                    imported_devices& devices, std::vector<text_part>& parts, between&& counted) {
    const auto buffers = std::make_unique_for_overwrite<char[]>(parts.size() * read_block);
    each_part_at_once(parts, buffers.get(), [&](text_part& part, char* buffer) { count_part(file, part, buffer); });
    counted();
    HARNEX_SEAM(after_import_counted);
    each_part_at_once(parts, buffers.get(), [&](text_part& part, char* buffer) {
        read_part(file, options, sink, devices, part, buffer);
    });
}

// The text's parts: split after blank lines, about equal in size.
file_result<std::vector<text_part>> split_text(const regular_file& file, unsigned most) {
    const long size = file.size();
    const long count = std::clamp<long>(size / least_part, 1, most);
    std::vector<text_part> parts;
    long first = 0;
    const auto window = std::make_unique_for_overwrite<char[]>(split_window);
    for (long i = 1; i < count; ++i) {
        const long nominal = size / count * i;
        if (nominal <= first) continue;
        const file_result<long> split = split_after(file, nominal, size, window.get());
        if (!split) return split.error();
        if (*split >= size) break;
        parts.emplace_back();
        parts.back().first = first;
        parts.back().end = *split;
        first = *split;
    }
    parts.emplace_back();
    parts.back().first = first;
    parts.back().end = size;
    return parts;
}

// Whether the records are sorted, and whether they all rise and went to the
// sink: each part's own order, and where one part meets the next.
void note_order(const std::vector<text_part>& parts, imported_devices& devices) {
    devices.sorted = true;
    devices.written_early = true;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const text_part& part = parts[i];
        int order = -1;
        if (i > 0 && part.devices > 0 && part.first_device > 0)
            order = db_compare_keys(devices.records[part.first_device - 1], devices.records[part.first_device]);
        devices.sorted = devices.sorted && part.sorted && order <= 0;
        devices.written_early = devices.written_early && part.rising && part.written && order < 0;
    }
}

}  // namespace

std::optional<imported_devices> read_import_text(const std::string& path, const device_list_options& options,
                                                 std::ostream& err, import_sink* sink, unsigned parts_wanted) {
    file_result<regular_file> file = regular_file::open(path);
    if (!file) {
        err << "harnex-cli: " << path << ": " << file_cause(file.error()) << '\n';
        return std::nullopt;
    }
    const unsigned most = parts_wanted != 0 ? parts_wanted : std::max(1u, std::thread::hardware_concurrency());
    file_result<std::vector<text_part>> split = split_text(*file, std::min(most, most_parts));
    if (!split) {
        err << "harnex-cli: " << path << ": " << file_cause(split.error()) << '\n';
        return std::nullopt;
    }
    std::vector<text_part>& parts = *split;
    imported_devices devices;
    bool readable = true;
    // Once counted: each part's first device and line, and room for all.
    auto make_room = [&]() {
        std::size_t count = 0;
        int lines = 0;
        for (text_part& part : parts) {
            readable = readable && part.failure.empty();
            part.first_device = count;
            part.lines_before = lines;
            count += part.devices;
            lines += part.lines;
        }
        try {
            if (readable) {
                devices.records.resize(count);
                devices.lines.resize(count);
            }
        } catch (const std::bad_alloc&) {
            readable = false;
            for (text_part& part : parts) part.failure = std::strerror(ENOMEM);
        }
        // Nothing more is read when a part could not be.
        if (!readable)
            for (text_part& part : parts) part.end = part.first;
    };
    count_and_read(*file, options, sink, devices, parts, make_room);
    for (const text_part& part : parts) {
        if (!part.failure.empty()) {
            err << "harnex-cli: " << path << ": " << part.failure << '\n';
            return std::nullopt;
        }
    }
    for (text_part& part : parts) {
        if (part.changed) {
            err << "harnex-cli: " << path << ": changed while it was read\n";
            return std::nullopt;
        }
        for (imported_devices::refusal& refusal : part.refusals) devices.refusals.push_back(std::move(refusal));
    }
    note_order(parts, devices);
    devices.written_early = devices.written_early && sink != nullptr && devices.count() > 0;
    return devices;
}

}  // namespace harnex
