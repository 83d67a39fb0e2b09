/*
 * Exercises the record file database.dat through db_open, db_insert_record, db_get_record and
 * db_record_count, against files the fixture writes directly. Tests that insert build the expected
 * record list themselves and compare the whole file byte for byte, so place, content and length
 * are checked at once. The open stream and the record cache are shared state behind these
 * functions, so a test that rewrites the file under an open database calls db_open again. The
 * later tests make an insertion fail, kill it, or run two processes at once, and demand that no
 * stored record is lost.
 */
#include "devices/database.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "devices/record_fixture.h"
#include "screen/windows.h"

namespace harnex {
namespace {

using testing::bytes_of;
using testing::company_of;
using testing::make_record;
using testing::read_database;
using testing::read_file;
using testing::screen_text;
using testing::write_database;
using testing::write_file;

using database_test = testing::console_test;

// Records "Company 00000" and so on, in sorted order.
std::vector<device_record> numbered_records(int count, const char* prefix = "Company") {
    std::vector<device_record> records;
    for (int i = 0; i < count; ++i) {
        char company[32];
        // Padding to five digits makes text order equal number order, which holds for counts up to
        // 100000. snprintf keeps at most 31 characters, so a long prefix would lose its digits and
        // give equal keys.
        std::snprintf(company, sizeof company, "%s %05d", prefix, i);
        records.push_back(make_record(company, "Model", "COM1"));
    }
    return records;
}

// Files in the current folder besides database.dat.
int stray_files() {
    // Insertion tests expect 0, so a helper file left beside the database fails them.
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("."))
        if (entry.path().filename() != "database.dat") ++count;
    return count;
}

TEST_F(database_test, insertion_keeps_the_order) {
    using keys = std::vector<std::array<const char*, 3>>;
    // Keys compare by company, then product, then port, without regard to case. With equal keys,
    // the stored records at 1 and 2 both match the new one, which goes in at 1, ahead of both. The
    // byte C4 must count as 196; as a signed char it would be -60 and sort before Zeta.
    struct case_t {
        const char* name;
        keys stored;
        std::array<const char*, 3> added;
        std::size_t place;
    } cases[] = {
        {"empty file", {}, {"Acme", "Modem", "COM1"}, 0},
        {"before all", {{"Baker", "", ""}, {"Dog", "", ""}}, {"Able", "", ""}, 0},
        {"after all", {{"Baker", "", ""}, {"Dog", "", ""}}, {"Easy", "", ""}, 2},
        {"case does not count", {{"Able", "", ""}, {"ACME", "X", ""}, {"Zeta", "", ""}}, {"acme", "x", ""}, 1},
        {"product decides", {{"Acme", "Alpha", ""}, {"Acme", "Gamma", ""}}, {"ACME", "beta", ""}, 1},
        {"port decides", {{"Acme", "Modem", "COM1"}, {"Acme", "Modem", "COM3"}}, {"Acme", "Modem", "com2"}, 1},
        {"equal keys: new one first", {{"A", "", ""}, {"B", "P", "1"}, {"b", "p", "1"}, {"C", "", ""}}, {"B", "P", "1"}, 1},
        {"bytes above 127 after letters", {{"Zeta", "", ""}}, {"\xC4rger", "", ""}, 1},
        {"a shorter key first", {{"Acme Co", "", ""}}, {"Acme", "", ""}, 0},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<device_record> stored;
        for (const auto& key : c.stored) stored.push_back(make_record(key[0], key[1], key[2]));
        write_database(stored);
        // 0640 differs from the 0644 a new file gets under the common umask 022, so the check
        // below notices a replacement that did not take over the old permissions.
        ASSERT_EQ(::chmod("database.dat", 0640), 0);
        device_record added = make_record(c.added[0], c.added[1], c.added[2]);
        ASSERT_TRUE(db_open());
        db_insert_record(added);

        std::vector<device_record> expected = stored;
        expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(c.place), added);
        EXPECT_EQ(read_file("database.dat"), bytes_of(expected));
        EXPECT_EQ(std::filesystem::status("database.dat").permissions(),
                  std::filesystem::perms(0640));
        EXPECT_EQ(stray_files(), 0);
        // The stream now reads the new file.
        EXPECT_EQ(db_record_count(), static_cast<int>(expected.size()));
        const device_record* read = db_get_record(static_cast<int>(c.place));
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(company_of(*read), company_of(added));
    }
}

// A record is 372 bytes, so 745 bytes are two whole records and one byte over. The count rounds
// down, index 2 gives null, and the insertion does not carry the odd byte into the new file.
TEST_F(database_test, stray_bytes_at_the_end_are_not_a_record) {
    std::vector<device_record> stored = {make_record("Able"), make_record("Baker")};
    write_file("database.dat", bytes_of(stored) + "x");  // 745 bytes
    ASSERT_TRUE(db_open());
    EXPECT_EQ(db_record_count(), 2);
    EXPECT_EQ(db_get_record(2), nullptr);
    db_insert_record(make_record("Charlie"));
    stored.push_back(make_record("Charlie"));
    EXPECT_EQ(read_file("database.dat"), bytes_of(stored));
}

TEST_F(database_test, cache_windows_follow_the_direction_of_reading) {
    write_database(numbered_records(39));
    ASSERT_TRUE(db_open());
    // Reads the counter on both sides of one db_get_record call, so the second value is the number
    // of reads that this call alone caused.
    auto window_after = [](int index) {
        long before = db_cache_reads().count;
        const device_record* record = db_get_record(index);
        cache_reads after = db_cache_reads();
        return std::array<long, 4>{record != nullptr, after.count - before, after.first, after.end};
    };
    using w = std::array<long, 4>;  // handed out, reads, window first, window end
    // A window holds up to 20 records and its end is exclusive. Going forward it starts one record
    // before the index asked for, so 20 loads 19 to 39; going back it ends one record after it, so
    // 18 loads 0 to 20.
    EXPECT_EQ(window_after(0), (w{1, 1, 0, 20}));
    EXPECT_EQ(window_after(19), (w{1, 0, 0, 20}));
    EXPECT_EQ(window_after(20), (w{1, 1, 19, 39}));
    EXPECT_EQ(window_after(18), (w{1, 1, 0, 20}));
    EXPECT_EQ(window_after(39), (w{0, 1, 38, 39}));  // past the end
    EXPECT_EQ(window_after(-2), (w{0, 0, 38, 39}));  // leaves the cache as it was
    EXPECT_EQ(window_after(38), (w{1, 0, 38, 39}));
    EXPECT_EQ(window_after(-1), (w{0, 0, 38, 39}));  // empties it
    // The cache is empty, so 38 costs a read although it was handed out just before. The window
    // starts at 37 and stops at the 39 records there are.
    EXPECT_EQ(window_after(38), (w{1, 1, 37, 39}));

    // Walking forward refills once every 19 records, each with its own seek.
    const std::vector<device_record> hundred = numbered_records(100);
    write_database(hundred);
    ASSERT_TRUE(db_open());
    long before = db_cache_reads().count;
    for (int i = 0; i < 100; ++i) {
        const device_record* record = db_get_record(i);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(company_of(*record), company_of(hundred[static_cast<std::size_t>(i)]));
    }
    // The refills come at indexes 0, 20, 39, 58, 77 and 96.
    EXPECT_EQ(db_cache_reads().count - before, 6);
}

TEST_F(database_test, missing_file_reads_nothing_until_it_appears) {
    EXPECT_FALSE(db_open());
    EXPECT_EQ(db_record_count(), 0);
    EXPECT_EQ(db_get_record(0), nullptr);
    write_database(numbered_records(3));
    // db_open is not called again: the count and the read pick up the file on their own once it
    // exists.
    EXPECT_EQ(db_record_count(), 3);
    EXPECT_NE(db_get_record(2), nullptr);
}

// Lowers the soft file size limit for the duration of a test.
class file_size_limit {
public:
    // A write past the limit raises SIGXFSZ, which by default ends the process. With the signal
    // ignored the write fails with EFBIG instead, and the insertion sees an ordinary write error.
    explicit file_size_limit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit lowered = saved_;
        // Only the soft limit moves. The hard limit stays where it was, so the destructor can
        // raise the soft one again without privileges.
        lowered.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &lowered);
        previous_ = ::signal(SIGXFSZ, SIG_IGN);
    }
    ~file_size_limit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        ::signal(SIGXFSZ, previous_);
    }

private:
    rlimit saved_{};
    sighandler_t previous_;
};

TEST_F(database_test, disk_full_changes_nothing) {
    const std::vector<device_record> stored = numbered_records(40);
    const std::string old_bytes = bytes_of(stored);
    const device_record added = make_record("Company 00019x");  // goes at place 20
    // At 372 bytes a record, 3000 falls inside the ninth record, 7540 inside the new record at
    // place 20, and 14980 inside the last old record, which has moved to place 40.
    struct case_t {
        rlim_t limit;
        int bells;  // one for the new record's write, two for the others'
    } cases[] = {{3000, 2}, {20 * record_size + 100, 1}, {40 * record_size + 100, 2}};
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.limit);
        win_init();
        write_file("database.dat", old_bytes);
        ASSERT_TRUE(db_open());
        int bells = console.bells();
        // Answers the "Hit any key" prompt. It has to be queued before the insertion, which takes
        // it while reporting the error.
        console.push_keys({'x'});
        {
            // The limit ends with this block, so the checks and the next case's write_file run
            // without it.
            file_size_limit limit(c.limit);
            db_insert_record(added);
        }
        EXPECT_EQ(console.keys_left(), 0u);
        EXPECT_EQ(console.bells() - bells, c.bells);
        EXPECT_EQ(screen_text().substr(0, 31), "\nERROR:  DISK FULL\nHit any key\n");
        EXPECT_EQ(read_file("database.dat"), old_bytes);
        EXPECT_EQ(stray_files(), 0);
        // No record from before the failure is handed out from the cache.
        long reads = db_cache_reads().count;
        ASSERT_NE(db_get_record(20), nullptr);
        EXPECT_EQ(db_cache_reads().count, reads + 1);
    }
}

// Runs the insertion in a child process; returns its pid.
pid_t insert_in_child(const device_record& record) {
    // The child must never return into the test runner, which would then go on as a second
    // process; hence the catch-all and _exit, which also skips the exit handlers and stdio buffers
    // copied from the parent. Status 0 means that the file opened and the insertion returned.
    pid_t pid = ::fork();
    if (pid == 0) {
        int status = 1;
        try {
            if (db_open()) {
                db_insert_record(record);
                status = 0;
            }
        } catch (...) {
        }
        ::_exit(status);
    }
    return pid;
}

TEST_F(database_test, killed_insertion_leaves_old_or_new_file) {
    const std::vector<device_record> stored = numbered_records(5000);
    const std::string old_bytes = bytes_of(stored);
    const device_record added = make_record("Company 02500x");
    std::vector<device_record> with_added = stored;
    with_added.insert(with_added.begin() + 2501, added);
    const std::string new_bytes = bytes_of(with_added);

    // How long one undisturbed insertion takes.
    write_file("database.dat", old_bytes);
    auto start = std::chrono::steady_clock::now();
    int status = 0;
    ::waitpid(insert_in_child(added), &status, 0);
    auto full_time = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - start);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_EQ(read_file("database.dat"), new_bytes);

    // The seed is fixed, but the delays scale with the measured time. Going up to 6/5 of it allows
    // kills after the insertion has finished as well as in the middle of it.
    std::mt19937 random(12345);
    std::uniform_int_distribution<long> moment(0, full_time.count() * 6 / 5);
    for (int trial = 0; trial < 20; ++trial) {
        // SIGKILL gives the child no chance to clean up, so anything the previous trial left is
        // removed first.
        for (const auto& entry : std::filesystem::directory_iterator("."))
            std::filesystem::remove(entry.path());
        write_file("database.dat", old_bytes);
        pid_t child = insert_in_child(added);
        // A child that has already finished stays a zombie until waitpid, so its pid cannot have
        // passed to another process when the kill comes.
        std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        std::string bytes = read_file("database.dat");
        EXPECT_TRUE(bytes == old_bytes || bytes == new_bytes)
            << "trial " << trial << ": " << bytes.size() << " bytes";
    }
}

TEST_F(database_test, concurrent_insertions_lose_nothing) {
    std::vector<device_record> expected = numbered_records(200);
    write_database(expected);
    // Both sets sort between Company 00099 at index 99 and Company 00100 at index 100, so the two
    // processes compete for the same place in the file.
    std::vector<device_record> first = numbered_records(12, "Company 00099 first");
    std::vector<device_record> second = numbered_records(12, "Company 00099 second");

    // Both children start inserting when the pipe is closed.
    int gate[2];
    ASSERT_EQ(::pipe(gate), 0);
    std::vector<pid_t> children;
    for (const auto* records : {&first, &second}) {
        pid_t pid = ::fork();
        if (pid == 0) {
            ::close(gate[1]);
            char byte;
            (void)::read(gate[0], &byte, 1);
            int status = 1;
            try {
                if (db_open()) {
                    for (const device_record& record : *records) db_insert_record(record);
                    status = 0;
                }
            } catch (...) {
            }
            ::_exit(status);
        }
        children.push_back(pid);
    }
    ::close(gate[0]);
    ::close(gate[1]);
    for (pid_t child : children) {
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    // Putting second in and then first at the same index leaves first ahead, which is their sorted
    // order.
    expected.insert(expected.begin() + 100, second.begin(), second.end());
    expected.insert(expected.begin() + 100, first.begin(), first.end());
    EXPECT_EQ(read_file("database.dat"), bytes_of(expected));
}

}  // namespace
}  // namespace harnex
