// devices_bench: times the database's changes as the screens make them and
// the picker's search and paging, each against its floor measured in the
// same run, in pairs taken in turn; and the peak memory of a change against
// that of a run that changes nothing.
//
//   devices_bench [pairs] [folder]
//
// The files go to a fresh folder under the given one (by default the
// current folder, so that the figures are those of its file system; a
// memory file system makes fsync free).
#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/windows.h"
#include "headless/headless.h"
#include "screens/picker.h"
#include "screens/store_messages.h"
#include "domain/record_order.h"
#include "storage/database.h"

namespace {

using namespace harnex;
using clock_type = std::chrono::steady_clock;

constexpr std::size_t floor_block = std::size_t{1} << 20;

device_record make_record(const std::string& company, const char* product = "Model") {
    device_record record = blank_record();
    std::memcpy(record.company, company.data(), std::min(company.size(), sizeof record.company));
    std::memcpy(record.product, product, std::strlen(product));
    std::memcpy(record.port, "COM1", 4);
    std::memcpy(record.pin_config, "C04", 3);
    return record;
}

std::string company_name(int i, int count) {
    char company[32];
    std::snprintf(company, sizeof company, "%c Company %05d", 'A' + i * 26 / count, i);
    return company;
}

// Sorted records whose companies begin with A to Z in equal shares.
std::string database_bytes(int count) {
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(count) * record_size);
    for (int i = 0; i < count; ++i) {
        device_record record = make_record(company_name(i, count));
        bytes.append(reinterpret_cast<const char*>(&record), sizeof record);
    }
    return bytes;
}

// Sorted records whose company, product and port all vary: drawn letters
// of drawn lengths, each company ending in "#" and its number, so that a
// search can name one record.
std::string varied_database_bytes(int count) {
    std::mt19937 draw(20270103);
    auto letters = [&draw](std::size_t shortest, std::size_t longest) {
        std::string text(std::uniform_int_distribution<std::size_t>(shortest, longest)(draw), ' ');
        for (char& c : text) c = static_cast<char>('A' + std::uniform_int_distribution<int>(0, 25)(draw));
        return text;
    };
    std::vector<device_record> records;
    records.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        char number[16];
        std::snprintf(number, sizeof number, " #%05d", i);
        device_record record = make_record(letters(4, 22) + number, letters(5, 50).c_str());
        const std::string port = letters(3, 20);
        std::memset(record.port, ' ', sizeof record.port);
        std::memcpy(record.port, port.data(), port.size());
        records.push_back(record);
    }
    std::sort(records.begin(), records.end(),
              [](const device_record& a, const device_record& b) { return db_compare_keys(a, b) < 0; });
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(count) * record_size);
    for (const device_record& record : records) bytes.append(reinterpret_cast<const char*>(&record), sizeof record);
    return bytes;
}

// database.dat written afresh and flushed, so that no dirty page of it is
// left for the timed step's flushes, and read back into the cache.
void restore(const std::string& bytes) {
    int out = ::open("database.dat.tmp", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || ::write(out, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
        ::fsync(out) != 0 || ::close(out) != 0 || ::rename("database.dat.tmp", "database.dat") != 0)
        std::abort();
    if (!db_open()) std::abort();
}

std::unique_ptr<char[]> floor_buffer = std::make_unique<char[]>(floor_block);

// The floor of a change: database.dat read in 1 MiB blocks and written to
// a new file, which is flushed and renamed over another name; then the
// folder is flushed.
void rewrite_floor() {
    int in = ::open("database.dat", O_RDONLY);
    int out = ::open("floor.new", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    for (ssize_t got; (got = ::read(in, floor_buffer.get(), floor_block)) > 0;)
        if (::write(out, floor_buffer.get(), static_cast<std::size_t>(got)) != got) std::abort();
    if (::fsync(out) != 0 || ::close(out) != 0 || ::rename("floor.new", "floor.dat") != 0) std::abort();
    ::close(in);
    int folder = ::open(".", O_RDONLY | O_DIRECTORY);
    ::fsync(folder);
    ::close(folder);
}

// The floor of a search: database.dat read once in 1 MiB blocks.
void read_floor() {
    int in = ::open("database.dat", O_RDONLY);
    while (::read(in, floor_buffer.get(), floor_block) > 0) {
    }
    ::close(in);
}

double time_ms(const std::function<void()>& run) {
    auto start = clock_type::now();
    run();
    return std::chrono::duration<double, std::milli>(clock_type::now() - start).count();
}

struct pair_figures {
    double ratio_min, ratio_median, ratio_max;
    double floor_median_ms, run_median_ms;
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The floor and the run taken in turn, each after its untimed preparation,
// the floor first in even pairs and the run first in odd ones, so that
// neither always follows the other; the ratio of each pair, and their
// least, median and greatest. The run gives the milliseconds of its own
// span.
pair_figures in_pairs_of_spans(int pairs, const std::function<void()>& prepare, const std::function<void()>& floor,
                               const std::function<double()>& span) {
    std::vector<double> ratios, floors, runs;
    for (int i = 0; i < pairs + 1; ++i) {
        double floor_ms = 0, run_ms = 0;
        for (const bool floor_now : {i % 2 == 0, i % 2 != 0}) {
            prepare();
            if (floor_now)
                floor_ms = time_ms(floor);
            else
                run_ms = span();
        }
        if (i == 0) continue;  // the first pair warms up
        floors.push_back(floor_ms);
        runs.push_back(run_ms);
        ratios.push_back(run_ms / floor_ms);
    }
    return {*std::min_element(ratios.begin(), ratios.end()), median(ratios),
            *std::max_element(ratios.begin(), ratios.end()), median(floors), median(runs)};
}

// The same for a run timed whole.
pair_figures in_pairs(int pairs, const std::function<void()>& prepare, const std::function<void()>& floor,
                      const std::function<void()>& run) {
    return in_pairs_of_spans(pairs, prepare, floor, [&run] { return time_ms(run); });
}

void print_row(int count, const char* operation, const pair_figures& f) {
    std::printf("| %d | %s | %.2f | %.2f | %.2f / %.2f / %.2f |\n", count, operation, f.floor_median_ms,
                f.run_median_ms, f.ratio_min, f.ratio_median, f.ratio_max);
}

// The changes as the screens make them (the store call that follows the
// answer key, with its lock, its change, the reopening and the return to
// the caller, which draws the next screen), against the rewrite floor.
void change_rows(int pairs, int count) {
    const std::string bytes = database_bytes(count);
    auto stored = [&bytes](int i) {
        device_record record;
        std::memcpy(&record, bytes.data() + static_cast<std::size_t>(i) * record_size, record_size);
        return record;
    };
    const device_record front = make_record("0 first");
    const device_record middle = make_record(company_name(count / 2, count) + "x");
    const device_record end = make_record("ZZ last");
    const device_record moved = make_record(company_name(count / 4, count) + "x", "Edited");
    struct change {
        const char* operation;
        std::function<void()> run;
    };
    const change changes[] = {
        {"insert at the front", [&] { db_insert_record(front); }},
        {"insert in the middle", [&] { db_insert_record(middle); }},
        {"insert at the end", [&] { db_insert_record(end); }},
        {"edit: a record moved a quarter on", [&] {
             db_replace_record(count / 2, stored(count / 2), moved);
         }},
        {"delete in the middle", [&] { db_delete_record(count / 2, stored(count / 2)); }},
    };
    for (const change& c : changes)
        print_row(count, c.operation, in_pairs(pairs, [&] { restore(bytes); }, rewrite_floor, c.run));
}

// The headless console that times a search's span: from the moment it
// hands out "/" to the program's first wait for a key after Enter, when the
// page the bar jumped to has been drawn and presented.
class search_console final : public console_backend {
public:
    headless_console keys;

    double span_ms() const { return std::chrono::duration<double, std::milli>(drawn_ - asked_).count(); }

    int video_mode() override { return keys.video_mode(); }
    void present(std::span<const cell, screen_cells> cells, int row, int column, bool shown) override {
        keys.present(cells, row, column, shown);
    }
    int read_key() override {
        if (searching_) drawn_ = clock_type::now();
        searching_ = false;
        const int key = keys.read_key();
        if (key == '/') asked_ = clock_type::now();
        searching_ = key == key_enter;
        return key;
    }
    int poll_key() override { return keys.poll_key(); }
    int wait_key(int milliseconds) override { return keys.wait_key(milliseconds); }
    void bell() override { keys.bell(); }
    std::uint16_t clock_seed() override { return keys.clock_seed(); }
    void shutdown() override {}

private:
    bool searching_ = false;
    clock_type::time_point asked_, drawn_;
};

// The picker's "/" search from the first record against one read of the
// file: the picker opened on the first page, then "/", the text and Enter
// timed until the page is drawn, then Esc.
void search_rows(int pairs, int count) {
    const std::string bytes = varied_database_bytes(count);
    restore(bytes);
    search_console console;
    con_set_backend(&console);
    auto fresh = [] { db_open(); };
    auto search_for = [&console](std::string text) {
        return [&console, text] {
            console.keys.push_keys({'/'});
            console.keys.push_text(text);
            console.keys.push_keys({key_enter, key_esc});
            win_init();
            pick_device();
            return console.span_ms();
        };
    };
    // The record numbered last is anywhere in the sorted file; the one at
    // its end is the one the search reaches last.
    device_record at_end;
    std::memcpy(&at_end, bytes.data() + bytes.size() - record_size, record_size);
    const std::string company(at_end.company, sizeof at_end.company);
    const std::string last = company.substr(company.find('#'), 6);
    print_row(count, "search matching only the last record",
              in_pairs_of_spans(pairs, fresh, read_floor, search_for(last)));
    print_row(count, "search matching no record", in_pairs_of_spans(pairs, fresh, read_floor, search_for("nowhere")));
    con_set_backend(nullptr);
}

// The peak resident memory of a child that opens the database and runs
// the body, in KiB.
long peak_kib(const std::function<void()>& body) {
    pid_t child = ::fork();
    if (child == 0) {
        if (!db_open()) ::_exit(1);
        body();
        ::_exit(0);
    }
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    return usage.ru_maxrss;
}

void memory_rows(int count) {
    const std::string bytes = database_bytes(count);
    restore(bytes);
    const long idle = peak_kib([] {});
    const device_record front = make_record("0 first");
    restore(bytes);
    const long insert = peak_kib([&front] { db_insert_record(front); });
    restore(bytes);
    const long whole_list = peak_kib([] {
        db_change([](record_list& records) {
            records.erase(records.begin());
            return true;
        });
    });
    const long file_kib = static_cast<long>((bytes.size() + record_size) / 1024);
    std::printf("| %d | %ld | %ld | %ld | %ld |\n", count, file_kib, insert - idle, whole_list - idle,
                file_kib + 1024);
}

}  // namespace

int main(int argc, char** argv) {
    int pairs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
    std::filesystem::path under = argc > 2 ? std::filesystem::path(argv[2]) : std::filesystem::current_path();
    std::string pattern = (under / "harnex-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return 1;
    std::filesystem::current_path(pattern);

    headless_console console;
    con_set_backend(&console);
    win_init();

    std::printf("| records | change | floor ms | change ms | ratio min / median / max |\n");
    std::printf("|---|---|---|---|---|\n");
    for (int count : {1000, 32000}) change_rows(pairs, count);

    std::printf("\n| records | picker | floor ms | picker ms | ratio min / median / max |\n");
    std::printf("|---|---|---|---|---|\n");
    for (int count : {32000, 128000}) search_rows(pairs, count);
    con_set_backend(&console);

    std::printf("\n| records | file KiB | insert: peak over idle KiB | whole-list change: peak over idle KiB "
                "| bound KiB |\n");
    std::printf("|---|---|---|---|---|\n");
    for (int count : {1000, 32000}) memory_rows(count);

    con_set_backend(nullptr);
    std::filesystem::current_path("/");
    std::filesystem::remove_all(pattern);
    return 0;
}
