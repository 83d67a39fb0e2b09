// cli_bench: times harnex-cli's commands on a database of 32,000 records
// (or as many as asked for)
// against C floors run interleaved with them (bench/cli_floor.c), and
// takes each command's peak memory against a run that does nothing.
//
//   cli_bench [PAIRS [RECORDS [varied]]]     (defaults 21, at least 21, and 32000)
//
// With "varied", each record's company, product and port all differ from
// the others' in their text and length, as a real database's do.
//
// It works in a fresh folder beside the program, on the file system of the
// build folder, and checks that each command's output and files are the
// ones expected (the floor's output, byte for byte).
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "domain/device_list.h"
#include "domain/record_order.h"
#include "tooling/whole_files.h"

namespace {

using namespace harnex;
namespace fs = std::filesystem;

fs::path build_folder;
fs::path work;

struct run_stats {
    double ms;
};

// Runs the program with its standard output into the file; aborts when it
// ends otherwise than with the status. posix_spawn, which does not copy
// this large process, keeps the start of each run as cheap as from a shell.
run_stats run(const std::vector<std::string>& command, const fs::path& output, int status = 0) {
    std::vector<char*> argv;
    for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) != 0) std::abort();
    int wait_status = 0;
    waitpid(child, &wait_status, 0);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    posix_spawn_file_actions_destroy(&actions);
    if (!WIFEXITED(wait_status) || WEXITSTATUS(wait_status) != status) {
        std::fprintf(stderr, "%s: status %d\n", command[0].c_str(), WEXITSTATUS(wait_status));
        std::abort();
    }
    return {ms};
}

std::string read_bytes(const fs::path& path) {
    const std::optional<std::string> bytes = read_whole_file(path);
    if (!bytes) std::abort();
    return *bytes;
}

void write_bytes(const fs::path& path, const std::string& bytes) {
    fs::remove(path);
    if (!write_whole_file(path, bytes)) std::abort();
}

// The number with a comma between each three digits: 32,000.
std::string with_thousands(std::size_t number) {
    const std::string digits = std::to_string(number);
    std::string text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
        text += digits[i];
    }
    return text;
}

// A field's bytes: the text, blank-padded.
template <std::size_t width>
void set_text(char (&field)[width], const std::string& text) {
    std::memset(field, ' ', width);
    std::memcpy(field, text.data(), std::min(width, text.size()));
}

// Letters, digits and spaces of a length between least and most, drawn.
std::string drawn_text(std::mt19937& random, std::size_t least, std::size_t most) {
    static constexpr std::string_view letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 -/";
    std::string text(std::uniform_int_distribution<std::size_t>(least, most)(random), ' ');
    for (char& c : text) c = letters[std::uniform_int_distribution<std::size_t>(0, letters.size() - 1)(random)];
    text.front() = 'A' + static_cast<char>(random() % 26);
    return text;
}

bool varied_records = false;

// The starter devices over and over, each copy's companies numbered (or,
// varied, each company, product and port drawn), in the database's order.
std::vector<device_record> many_devices(std::size_t count, const char* tag) {
    std::mt19937 random(tag[0]);
    const std::string text = read_bytes(fs::path(HARNEX_SOURCE_DIR) / "data/devices.txt");
    const result<std::vector<device_record>> starter = build_device_list(text);
    if (!starter) std::abort();
    std::vector<device_record> records;
    for (std::size_t i = 0; records.size() < count; ++i) {
        device_record record = (*starter)[i % starter->size()];
        char company[31];
        std::snprintf(company, sizeof company, "%.17s %s %06zu", record.company, tag, i / starter->size());
        if (varied_records) {
            set_text(record.company, drawn_text(random, 4, 20) + " " + tag + std::to_string(i));
            set_text(record.product, drawn_text(random, 6, 49));
            set_text(record.port, drawn_text(random, 3, 19));
        } else {
            set_text(record.company, company);
        }
        records.push_back(record);
    }
    std::sort(records.begin(), records.end(), [](const device_record& a, const device_record& b) {
        return db_compare_keys(a, b) < 0;
    });
    return records;
}

// The program's peak memory, run by the floor program so that no pages of
// this large process count.
long peak_kib(const std::vector<std::string>& command) {
    std::vector<std::string> wrapped = {(build_folder / "bench/cli_floor").string(), "rss", "rss-out.txt"};
    wrapped.insert(wrapped.end(), command.begin(), command.end());
    run(wrapped, "rss.txt");
    long kib = 0;
    if (std::sscanf(read_bytes("rss.txt").c_str(), "%ld", &kib) != 1) std::abort();
    return kib;
}

struct figures {
    std::vector<double> ratios, program_ms, floor_ms;
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void print(const char* what, const figures& f) {
    std::vector<double> ratios = f.ratios;
    std::sort(ratios.begin(), ratios.end());
    std::printf("| %s | %.2f | %.2f | %.2f / %.2f / %.2f |\n", what, median(f.program_ms), median(f.floor_ms),
                ratios.front(), median(ratios), ratios.back());
}

// The program and its floor in turn, pairs times, the order changing each
// time; prepare runs untimed before each of the two.
figures measure(int pairs, const std::function<void()>& prepare, const std::function<run_stats()>& program,
                const std::function<run_stats()>& floor, const std::function<void()>& check) {
    figures f;
    for (int i = 0; i < pairs; ++i) {
        run_stats p{}, q{};
        for (int turn = 0; turn < 2; ++turn) {
            prepare();
            if ((turn == 0) == (i % 2 == 0)) {
                p = program();
                check();
            } else {
                q = floor();
            }
        }
        f.ratios.push_back(p.ms / q.ms);
        f.program_ms.push_back(p.ms);
        f.floor_ms.push_back(q.ms);
    }
    return f;
}

void same_files(const fs::path& a, const fs::path& b) {
    if (read_bytes(a) != read_bytes(b)) {
        std::fprintf(stderr, "%s and %s differ\n", a.c_str(), b.c_str());
        std::abort();
    }
}

}  // namespace

int main(int argc, char** argv) {
    const int pairs = std::max(21, argc > 1 ? std::atoi(argv[1]) : 21);
    const std::size_t record_count = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 32000;
    varied_records = argc > 3 && std::string_view(argv[3]) == "varied";
    build_folder = fs::canonical("/proc/self/exe").parent_path().parent_path();
    std::string pattern = (build_folder / "cli-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return 1;
    work = pattern;
    fs::current_path(work);
    const std::string cli = (build_folder / "harnex-cli").string();
    const std::string floor = (build_folder / "bench/cli_floor").string();

    const std::vector<device_record> records = many_devices(record_count, "A");
    const std::string database = encode_device_list(records);
    write_bytes("database.dat", database);
    const long database_kib = static_cast<long>(database.size() / 1024);

    std::printf("| command | median ms | floor median ms | ratio min / median / max |\n|---|---|---|---|\n");
    auto none = [] {};
    std::vector<std::pair<std::string, long>> memory;

    // A run that does nothing, for the memory of the runtime alone.
    const long nothing_kib = peak_kib({cli, "--version"});

    // cable N M: a modem and a computer, and their drawing (varied, the
    // first record and one three quarters on).
    std::size_t computer = records.size() * 3 / 4;
    if (!varied_records) {
        computer = 0;
        while (std::memcmp(records[computer].company, "Bench computer", 14) != 0) ++computer;
    }
    const std::string second = std::to_string(computer + 1);
    run({cli, "cable", "1", second}, "expected.txt");
    const std::string cable_text = read_bytes("expected.txt");
    figures f = measure(
        pairs, none, [&] { return run({cli, "cable", "1", second}, "out.txt"); },
        [&] { return run({floor, "pair", "database.dat", "1", second, cable_text}, "floor.txt"); },
        [&] { same_files("out.txt", "expected.txt"); });
    print(("cable 1 " + second).c_str(), f);
    memory.emplace_back("cable 1 " + second, peak_kib({cli, "cable", "1", second}));

    for (const char* command : {"list", "export"}) {
        run({cli, command}, "expected.txt");
        f = measure(
            pairs, none, [&] { return run({cli, command}, "out.txt"); },
            [&] { return run({floor, "whole", "database.dat", "expected.txt"}, "floor.txt"); },
            [&] { same_files("out.txt", "expected.txt"); });
        print(command, f);
        memory.emplace_back(command, peak_kib({cli, command}));
    }
    run({cli, "export"}, "all.txt");

    // Import: all the devices into an empty database, and 1,000 new ones
    // into them; the floor writes the result once.
    const std::vector<device_record> extra = many_devices(1000, "B");
    std::vector<device_record> merged = records;
    merged.insert(merged.end(), extra.begin(), extra.end());
    std::sort(merged.begin(), merged.end(), [](const device_record& a, const device_record& b) {
        return db_compare_keys(a, b) < 0;
    });
    write_bytes("merged.dat", encode_device_list(merged));
    write_bytes("extra.txt", device_list_text(extra));
    struct import_case {
        const char* what;
        const std::string* before;  // none: no database file
        const char* text;
        const char* result;
    };
    const std::string empty;
    const std::string all = with_thousands(record_count);
    const std::string import_names[] = {"import " + all + " into an empty database",
                                        "import " + all + " where there is no database",
                                        "import 1,000 into " + all + " records"};
    const import_case imports[] = {
        {import_names[0].c_str(), &empty, "all.txt", "all.dat"},
        {import_names[1].c_str(), nullptr, "all.txt", "all.dat"},
        {import_names[2].c_str(), &database, "extra.txt", "merged.dat"},
    };
    write_bytes("all.dat", database);
    auto set_before = [](const import_case& c) {
        fs::remove("database.dat");
        fs::remove("database.bak");
        if (c.before != nullptr) write_bytes("database.dat", *c.before);
        write_bytes("target.dat", c.before != nullptr ? *c.before : std::string());
    };
    for (const import_case& c : imports) {
        f = measure(
            pairs, [&] { set_before(c); },
            [&] { return run({cli, "import", c.text}, "out.txt"); },
            [&] { return run({floor, "replace", c.result, "target.dat"}, "floor.txt"); },
            [&] { same_files("database.dat", c.result); });
        print(c.what, f);
        set_before(c);
        memory.emplace_back(c.what, peak_kib({cli, "import", c.text}));
    }
    write_bytes("database.dat", database);
    f = measure(
        pairs, [&] { write_bytes("database.dat", database); }, [&] { return run({cli, "delete", "1"}, "out.txt"); },
        [&] { return run({floor, "replace", "all.dat", "target.dat"}, "floor.txt"); }, none);
    print(("delete 1 (floor: writing " + all + " records once)").c_str(), f);
    write_bytes("database.dat", database);
    memory.emplace_back("delete 1", peak_kib({cli, "delete", "1"}));

    std::printf("\nPeak memory (ru_maxrss), against a run that does nothing (--version: %ld KiB) and the "
                "database (%ld KiB):\n\n| command | peak KiB | over nothing KiB | goal: at most KiB |\n|---|---|---|---|\n",
                nothing_kib, database_kib);
    for (const auto& [what, kib] : memory) {
        const bool grows = what.starts_with("import 1,000");
        const long largest = what.starts_with("import") ? static_cast<long>(grows ? database.size() + 372000
                                                                                  : database.size()) / 1024
                                                        : database_kib;
        std::printf("| %s | %ld | %ld | %ld |\n", what.c_str(), kib, kib - nothing_kib, largest + 1024);
    }
    fs::current_path(build_folder);
    fs::remove_all(work);
    return 0;
}
