// devices_bench: times the ordered insertion and the picker on databases of
// 1,000 and 32,000 records against the floor of copying the database file
// with fsync, and the picker's search against one sequential read of the
// file, in a fresh folder under the temporary directory.
//
//   devices_bench [repetitions]
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "storage/database.h"
#include "screens/picker.h"
#include "screens/store_messages.h"
#include "console/console.h"
#include "platform/headless.h"
#include "console/windows.h"
#include "tooling/files.h"

namespace {

using namespace harnex;
using clock_type = std::chrono::steady_clock;

device_record make_record(const std::string& company) {
    device_record record = blank_record();
    std::memcpy(record.company, company.data(), std::min(company.size(), sizeof record.company));
    std::memcpy(record.product, "Model", 5);
    std::memcpy(record.port, "COM1", 4);
    std::memcpy(record.pin_config, "C04", 3);
    return record;
}

// Sorted records whose companies begin with A to Z in equal shares.
std::string database_bytes(int count) {
    std::string bytes;
    for (int i = 0; i < count; ++i) {
        char company[32];
        std::snprintf(company, sizeof company, "%c Company %05d", 'A' + i * 26 / count, i);
        device_record record = make_record(company);
        bytes.append(reinterpret_cast<const char*>(&record), sizeof record);
    }
    return bytes;
}

void write_bytes(const char* name, const std::string& bytes) {
    if (!write_whole_file(name, bytes)) std::abort();
}

// The floor: database.dat copied to another file and flushed to the disk.
void copy_with_fsync() {
    static char buffer[1 << 16];
    int in = ::open("database.dat", O_RDONLY);
    int out = ::open("copy.dat", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    for (ssize_t got; (got = ::read(in, buffer, sizeof buffer)) > 0;)
        if (::write(out, buffer, static_cast<std::size_t>(got)) != got) std::abort();
    ::fsync(out);
    ::close(out);
    ::close(in);
}

struct timing {
    double median_ms;
    long reads;  // cache refills of one run
};

double time_ms(const std::function<void()>& run) {
    auto start = clock_type::now();
    run();
    return std::chrono::duration<double, std::milli>(clock_type::now() - start).count();
}

double median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The median of the runs; prepare runs untimed before each.
timing measure(int repetitions, const std::function<void()>& prepare,
               const std::function<void()>& run) {
    std::vector<double> times;
    long reads = 0;
    for (int i = 0; i < repetitions; ++i) {
        prepare();
        long before = db_cache_reads().count;
        auto start = clock_type::now();
        run();
        times.push_back(std::chrono::duration<double, std::milli>(clock_type::now() - start).count());
        reads = db_cache_reads().count - before;
    }
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], reads};
}

// The floor of a search: database.dat read once from start to end, in reads
// of the given size.
void read_sequentially(std::size_t read_size) {
    static char buffer[1 << 16];
    int in = ::open("database.dat", O_RDONLY);
    while (::read(in, buffer, std::min(read_size, sizeof buffer)) > 0) {
    }
    ::close(in);
}

// The picker's "/" search from the first record for a text that only the
// last record holds, so that it reads every record once.
void search_rows(headless_console& console, int repetitions, int count) {
    write_bytes("database.dat", database_bytes(count));
    auto fresh_cache = [] { db_open(); };
    const timing floor = measure(repetitions, fresh_cache, [] { read_sequentially(1 << 16); });
    // The same in reads of the cache's size, and every record read once
    // through the cache, to show what its refills cost.
    const timing cache_sized =
        measure(repetitions, fresh_cache, [] { read_sequentially(cache_records * record_size); });
    const timing through_cache = measure(repetitions, fresh_cache, [] {
        for (int index = 0; db_get_record(index) != nullptr; ++index) {
        }
    });
    char last_company[32];
    std::snprintf(last_company, sizeof last_company, "company %05d", count - 1);
    const timing search = measure(repetitions, fresh_cache, [&console, &last_company] {
        console.push_keys({'/'});
        console.push_text(last_company);
        console.push_keys({key_enter, key_esc});
        win_init();
        pick_device();
    });
    std::printf("| %d | sequential read, 64 KiB reads (floor) | %.2f | %ld | 1.00 |\n", count,
                floor.median_ms, floor.reads);
    std::printf("| %d | sequential read, 7,440-byte reads | %.2f | %ld | %.2f |\n", count,
                cache_sized.median_ms, cache_sized.reads, cache_sized.median_ms / floor.median_ms);
    std::printf("| %d | every record through the cache | %.2f | %ld | %.2f |\n", count,
                through_cache.median_ms, through_cache.reads, through_cache.median_ms / floor.median_ms);
    std::printf("| %d | search matching only the last record | %.2f | %ld | %.2f |\n", count,
                search.median_ms, search.reads, search.median_ms / floor.median_ms);
}

// The insertions at the front, in the middle and at the end, each timed in
// turn with a copy with fsync in every repetition, so that the ratio of
// their medians compares runs made under the same load of the machine. A
// change writes its new file over the last backup's blocks; the last row is
// the first change in a folder, which has no backup yet and takes new
// blocks, as the copy does.
void insertion_rows(int count, int repetitions, const std::function<void()>& restore) {
    char middle[32];
    std::snprintf(middle, sizeof middle, "M Company %05dx", count / 2);
    struct insertion {
        const char* operation;
        device_record record;
        bool first_change;
    };
    const std::array<insertion, 4> insertions = {{
        {"insert at the front", make_record("0 first"), false},
        {"insert in the middle", make_record(middle), false},
        {"insert at the end", make_record("ZZ last"), false},
        {"insert in the middle, no backup yet", make_record(middle), true},
    }};
    std::vector<double> floor_times;
    std::array<std::vector<double>, insertions.size()> times;
    std::array<long, insertions.size()> reads{};  // cache refills of the last run
    for (int i = 0; i < repetitions; ++i) {
        restore();
        floor_times.push_back(time_ms(copy_with_fsync));
        for (std::size_t k = 0; k < insertions.size(); ++k) {
            restore();
            if (insertions[k].first_change) std::filesystem::remove("database.bak");
            long before = db_cache_reads().count;
            times[k].push_back(time_ms([&record = insertions[k].record] { db_insert_record(record); }));
            reads[k] = db_cache_reads().count - before;
        }
    }
    const double floor = median(floor_times);
    std::printf("| %d | copy + fsync (insertion floor) | %.2f | 0 | 1.00 |\n", count, floor);
    for (std::size_t k = 0; k < insertions.size(); ++k) {
        double insertion_ms = median(times[k]);
        std::printf("| %d | %s | %.2f | %ld | %.2f |\n", count, insertions[k].operation, insertion_ms,
                    reads[k], insertion_ms / floor);
    }
}

}  // namespace

int main(int argc, char** argv) {
    int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 11;
    std::string pattern = (std::filesystem::temp_directory_path() / "harnex-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return 1;
    std::filesystem::current_path(pattern);

    headless_console console;
    con_set_backend(&console);
    win_init();

    std::printf("| records | operation | median ms | cache reads | ratio to copy+fsync |\n");
    std::printf("|---|---|---|---|---|\n");
    for (int count : {1000, 32000}) {
        const std::string bytes = database_bytes(count);
        auto restore = [&] {
            write_bytes("database.dat", bytes);
            db_open();
        };
        const timing floor = measure(repetitions, restore, copy_with_fsync);
        auto row = [&](const char* operation, const timing& t) {
            std::printf("| %d | %s | %.2f | %ld | %.2f |\n", count, operation, t.median_ms, t.reads,
                        t.median_ms / floor.median_ms);
        };
        row("copy + fsync (floor)", floor);

        insertion_rows(count, repetitions, restore);

        write_bytes("database.dat", bytes);
        auto pick = [&](const std::vector<int>& keys) {
            return [&console, keys] {
                for (int key : keys) console.push_keys({key});
                win_init();
                pick_device();
            };
        };
        auto fresh_cache = [] { db_open(); };
        std::vector<int> pages(static_cast<std::size_t>(count / 20), key_page_down);
        pages.push_back(key_esc);
        row("picker: PgDn to the end", measure(repetitions, fresh_cache, pick(pages)));
        row("picker: Z then A", measure(repetitions, fresh_cache, pick({'Z', 'A', key_esc})));
    }

    std::printf("\n| records | operation | median ms | cache reads | ratio to sequential read |\n");
    std::printf("|---|---|---|---|---|\n");
    for (int count : {1000, 32000}) search_rows(console, repetitions, count);

    con_set_backend(nullptr);
    std::filesystem::current_path("/");
    std::filesystem::remove_all(pattern);
    return 0;
}
