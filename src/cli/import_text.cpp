#include "cli/import_text.h"

#include <algorithm>
#include <atomic>
#include <barrier>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <cerrno>
#include <cstring>
#include <new>
#include <memory>
#include <string_view>
#include <system_error>
#include <thread>

#include "domain/record_order.h"
#include "platform/regular_file.h"

#include <string>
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
// How many records a part writes to the early file at a time, and how
// many bytes are written before the disk is asked to begin on them.
constexpr std::size_t early_records = 256;
constexpr std::size_t flush_start_bytes = std::size_t{1} << 20;

// The bytes [first, end) of the file, a block at a time; the system's
// reason when a read fails.
template <typename take_block>
result<> read_range(const regular_file& file, long first, long end, char* buffer, take_block&& take) {
    for (long at = first; at < end;) {
        const std::size_t wanted = std::min(read_block, static_cast<std::size_t>(end - at));
        const result<std::size_t> got = file.read_at(at, buffer, wanted);
        if (!got) return error_text{got.error()};
        if (*got == 0) break;
        take(std::string_view(buffer, *got));
        at += static_cast<long>(*got);
    }
    return {};
}

// Where a part begins at or after `from`: just after the first blank line
// that begins after it, or the end when none does within the window.
result<long> split_after(const regular_file& file, long from, long end, char* window) {
    const std::size_t wanted = std::min(split_window, static_cast<std::size_t>(end - from));
    const result<std::size_t> got = file.read_at(from, window, wanted);
    if (!got) return error_text{got.error()};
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
    bool written = false;  // all its records are in the early file
};

// The records [first, end) as the bytes of the file.
std::string_view record_bytes(const record_list& records, std::size_t first, std::size_t end) {
    return {reinterpret_cast<const char*>(records.data() + first), (end - first) * record_size};
}

// The early file's one writer: the parts hand it their records as they
// read them, and it writes them in turn on a thread of its own, so that
// no part waits for another's write (the file takes one write at a time).
// A second thread lets the disk begin on what is written every few blocks,
// so that the writes never wait for the disk's requests. Without a thread
// to write on, each part writes its own, and the disk begins at the flush.
class early_queue {
public:
    explicit early_queue(const new_file* file) : file_(file) {
        if (file_ == nullptr) return;
        try {
            writer_ = std::thread([this] { write_in_turn(); });
            starter_ = std::thread([this] { start_flushes(); });
        } catch (const std::system_error&) {
        }
    }
    early_queue(const early_queue&) = delete;
    early_queue& operator=(const early_queue&) = delete;
    ~early_queue() { finish(); }

    bool writes() const { return file_ != nullptr; }

    // Records to write at the offset; they stay where they are until
    // finish().
    void add(long offset, std::string_view bytes) {
        if (!writer_.joinable()) {
            write(offset, bytes);
            return;
        }
        {
            const std::lock_guard<std::mutex> held(mutex_);
            pending_.push_back({offset, bytes});
        }
        work_.notify_all();
    }

    // Waits for every write: whether all went in.
    bool finish() {
        {
            const std::lock_guard<std::mutex> held(mutex_);
            closed_ = true;
        }
        work_.notify_all();
        if (writer_.joinable()) writer_.join();
        if (starter_.joinable()) starter_.join();
        return file_ != nullptr && !failed_;
    }

private:
    struct piece {
        long offset;
        std::string_view bytes;
    };

    void write_in_turn() {
        std::unique_lock<std::mutex> held(mutex_);
        for (;;) {
            work_.wait(held, [this] { return closed_ || !pending_.empty(); });
            if (pending_.empty()) return;
            const piece next = pending_.front();
            pending_.pop_front();
            held.unlock();
            write(next.offset, next.bytes);
            held.lock();
        }
    }

    void write(long offset, std::string_view bytes) {
        if (failed_) return;
        if (file_->write_at(offset, bytes) != 0) {
            failed_ = true;
            return;
        }
        bool start = false;
        {
            const std::lock_guard<std::mutex> held(mutex_);
            unflushed_ += bytes.size();
            start = unflushed_ >= flush_start_bytes;
        }
        if (start && starter_.joinable()) work_.notify_all();
    }

    void start_flushes() {
        std::unique_lock<std::mutex> held(mutex_);
        for (;;) {
            work_.wait(held, [this] { return closed_ || unflushed_ >= flush_start_bytes; });
            if (unflushed_ < flush_start_bytes) return;
            unflushed_ = 0;
            held.unlock();
            file_->start_flush(0, 0);
            held.lock();
        }
    }

    const new_file* file_;
    std::thread writer_;
    std::thread starter_;
    std::mutex mutex_;
    std::condition_variable work_;  // a piece to write, enough to flush, or the end
    std::deque<piece> pending_;
    std::size_t unflushed_ = 0;  // written since the disk last began
    bool closed_ = false;
    std::atomic<bool> failed_ = false;
};

// Hands a part's records to the early file while they rise, a few hundred
// at a time; gives up for good once one does not.
class early_writer {
public:
    early_writer(early_queue& queue, const record_list& records, std::size_t first)
        : queue_(queue.writes() ? &queue : nullptr), records_(records), first_unwritten_(first) {}
    // The records up to `end` are read and still rise.
    void read_to(std::size_t end) {
        if (queue_ != nullptr && end - first_unwritten_ >= early_records) write_to(end);
    }
    void stop() { queue_ = nullptr; }
    // Hands on the rest; whether every record went to the file's writer.
    bool finish(std::size_t end) {
        if (queue_ != nullptr && end > first_unwritten_) write_to(end);
        return queue_ != nullptr;
    }

private:
    void write_to(std::size_t end) {
        queue_->add(static_cast<long>(first_unwritten_ * record_size), record_bytes(records_, first_unwritten_, end));
        first_unwritten_ = end;
    }

    early_queue* queue_;
    const record_list& records_;
    std::size_t first_unwritten_;
};

void count_part(const regular_file& file, text_part& part, char* buffer) {
    device_list_counter counter(part.first == 0);
    const result<> read = read_range(file, part.first, part.end, buffer,
                                     [&counter](std::string_view block) { counter.read(block); });
    if (!read) part.failure = read.error();
    counter.finish();
    part.lines = counter.lines();
    part.devices = counter.devices();
}

void read_part(const regular_file& file, const device_list_options& options, early_queue& early,
               imported_devices& devices, text_part& part, char* buffer) {
    std::size_t taken = 0;
    early_writer writer(early, devices.records, part.first_device);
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
    const result<> read = read_range(file, part.first, part.end, buffer,
                                     [&](std::string_view block) { reader.read(block, take); });
    if (!read) part.failure = read.error();
    reader.finish(take);
    if (taken != part.devices) part.changed = true;
    part.written = writer.finish(part.first_device + taken);
}

// Counts the parts, lets `counted` make room for their devices, then reads
// them: the first part on this thread, the others each on a thread of its
// own, which does both steps (or on this one too, when no more threads can
// be started). A part that runs out of memory fails.
template <typename between>
void count_and_read(const regular_file& file, const device_list_options& options, early_queue& early,
                    imported_devices& devices, std::vector<text_part>& parts, between&& counted) {
    const auto buffers = std::make_unique_for_overwrite<char[]>(parts.size() * read_block);
    std::barrier all_counted(static_cast<std::ptrdiff_t>(parts.size()), [&]() noexcept { counted(); });
    auto step = [&](std::size_t i, auto&& job) {
        try {
            job(parts[i], buffers.get() + i * read_block);
        } catch (const std::bad_alloc&) {
            parts[i].failure = std::strerror(ENOMEM);
        }
    };
    auto count = [&](std::size_t i) { step(i, [&](text_part& part, char* buffer) { count_part(file, part, buffer); }); };
    auto read = [&](std::size_t i) {
        step(i, [&](text_part& part, char* buffer) { read_part(file, options, early, devices, part, buffer); });
    };
    auto run = [&](std::size_t i) {
        count(i);
        all_counted.arrive_and_wait();
        read(i);
    };
    std::vector<std::thread> threads;
    std::size_t started = 1;
    try {
        for (; started < parts.size(); ++started) threads.emplace_back(run, started);
    } catch (const std::system_error&) {
    }
    for (std::size_t i = started; i < parts.size(); ++i) {
        count(i);
        [[maybe_unused]] const auto arrived = all_counted.arrive();
    }
    run(0);
    for (std::size_t i = started; i < parts.size(); ++i) read(i);
    for (std::thread& thread : threads) thread.join();
}

// The text's parts: split after blank lines, about equal in size.
result<std::vector<text_part>> split_text(const regular_file& file) {
    const long size = file.size();
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const long count = std::clamp<long>(size / least_part, 1, std::min(cores, most_parts));
    std::vector<text_part> parts;
    long first = 0;
    const auto window = std::make_unique_for_overwrite<char[]>(split_window);
    for (long i = 1; i < count; ++i) {
        const long nominal = size / count * i;
        if (nominal <= first) continue;
        const result<long> split = split_after(file, nominal, size, window.get());
        if (!split) return error_text{split.error()};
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
// early file: each part's own order, and where one part meets the next.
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
                                                 std::ostream& err, const new_file* early) {
    result<regular_file> file = regular_file::open(path);
    if (!file) {
        err << "harnex-cli: " << path << ": " << file.error() << '\n';
        return std::nullopt;
    }
    result<std::vector<text_part>> split = split_text(*file);
    if (!split) {
        err << "harnex-cli: " << path << ": " << split.error() << '\n';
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
    early_queue queue(early);
    count_and_read(*file, options, queue, devices, parts, make_room);
    const bool all_written = queue.finish();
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
    devices.actions.assign(devices.count(), import_action::stored);
    note_order(parts, devices);
    devices.written_early = devices.written_early && all_written && devices.count() > 0;
    return devices;
}

}  // namespace harnex
