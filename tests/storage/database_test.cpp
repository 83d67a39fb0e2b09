/*
 * Runs the record database against real files in the current folder and compares them byte for
 * byte with lists the tests build themselves. A test usually writes database.dat, opens it with
 * db_open(), makes a change, and then looks at the file, at the backup holding the content before
 * the change, and at the count of stray files. The open database, its cache and the name in use
 * are state shared by the whole process. Size limits, dropped rights and kills are therefore put
 * in forked children, which inherit that state and report back as text or as a wait status. The
 * last part compares the block search with a plain scan through the cache.
 */
#include "storage/database.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <new>
#include <random>
#include <thread>

#include "domain/record_search.h"
#include "screens/store_messages.h"
#include "storage/database_faults.h"
#include "support/record_fixture.h"
#include "console/console.h"
#include "console/windows.h"
#include "util/test_seams.h"

namespace harnex {
namespace {

// A failure's cause as the tests name it: "not a regular file", or the
// system's words for the errno.
std::string cause_of(const file_error& failure) {
    // The kind of file is asked about first, because errno's text would not tell it. An error of 0
    // gives an empty text, so callers can join the cause into a longer line even when nothing
    // failed.
    if (failure.not_regular()) return "not a regular file";
    return failure.error != 0 ? std::strerror(failure.error) : "";
}

// The step of a failed change ("write"), or "not failed".
std::string failed_step(const change_outcome& outcome) {
    // Both a change that was made and one that was not stored answer "not failed"; the step is
    // looked at for a failure alone.
    if (outcome.status != change_status::failed) return "not failed";
    // The table is indexed by the numeric value of file_step, so its order must be that of the
    // enum. A step added or moved there has to be added or moved here too, or the tests get a
    // wrong name or read past the end.
    static constexpr const char* names[] = {"open", "lock", "read", "create", "exists", "write",
                                            "backup", "rename", "keep_backup", "sync_folder"};
    return names[static_cast<int>(outcome.failure.step)];
}

using testing::bytes_of;
using testing::company_of;
using testing::in_small_file_system;
using testing::let_go;
using testing::make_record;
using testing::numbered_records;
using testing::open_with_the_lock_held;
using testing::read_database;
using testing::read_file;
using testing::screen_line;
using testing::screen_text;
using testing::stray_files;
using testing::write_database;
using testing::write_file;

using database_test = testing::console_test;

// The screen after the keys, with the bells rung meanwhile, as a child
// process hands them back.
std::string screen_and_bells(const headless_console& console, int bells_before) {
    // The console's bell count keeps running, so the count taken before the change is subtracted.
    // Two bells and an empty top row make a text that starts "2 \n".
    return std::to_string(console.bells() - bells_before) + " " + screen_text();
}

// Every case gives the place by hand, so the ordering rule and the rewriting of the file are
// checked together without asking db_insertion_place() for the answer. The key is company, then
// product, then port, compared without regard to case and as unsigned bytes: \xC4 therefore sorts
// after "Zeta".
TEST_F(database_test, insertion_keeps_the_order) {
    using keys = std::vector<std::array<const char*, 3>>;
    struct case_t {
        const char* name;
        keys stored;
        std::array<const char*, 3> added;
        // The index the new record has after the insertion: 0 puts it before all others, the
        // number of stored records puts it after them.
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
        // The change puts a new file under the old name, so the old mode has to be carried over to
        // it. The mode is set explicitly to let the permission check below show that.
        ASSERT_EQ(::chmod("database.dat", 0640), 0);
        device_record added = make_record(c.added[0], c.added[1], c.added[2]);
        ASSERT_TRUE(db_open());
        db_insert_record(added);

        // The old list with the new record put in at the given place. In the case of equal keys
        // that is index 1, so the new B stands before both stored ones.
        std::vector<device_record> expected = stored;
        expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(c.place), added);
        EXPECT_EQ(read_file("database.dat"), bytes_of(expected));
        EXPECT_EQ(read_file("database.bak"), bytes_of(stored));
        EXPECT_EQ(std::filesystem::status("database.dat").permissions(),
                  std::filesystem::perms(0640));
        // Temporary files of the change must be gone once it has returned; database.dat and its
        // backup do not count as stray.
        EXPECT_EQ(stray_files(), 0);
        // The stream now reads the new file.
        EXPECT_EQ(db_record_count(), static_cast<int>(expected.size()));
        const device_record* read = db_get_record(static_cast<int>(c.place));
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(company_of(*read), company_of(added));
    }
}

// Two records take 744 bytes, so the size divided by the record size leaves one byte over. The
// count rounds down, index 2 has no record, and the insertion writes Charlie directly after Baker,
// without the extra byte between them.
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

// The cache holds a window of up to 20 records, and a miss costs one read. The numbers follow from
// the 39 records: a miss at 20 going forward starts the window at 19, one record before it, and a
// miss at 18 going backward gives 0 to 20.
TEST_F(database_test, cache_windows_follow_the_direction_of_reading) {
    write_database(numbered_records(39));
    ASSERT_TRUE(db_open());
    // Calls db_get_record() once and reports the change in the read count with the window left
    // behind. The count is taken before the call because it runs on from earlier tests' or calls'
    // reads.
    auto window_after = [](int index) {
        long before = db_cache_reads().count;
        const device_record* record = db_get_record(index);
        cache_reads after = db_cache_reads();
        return std::array<long, 4>{record != nullptr, after.count - before, after.first, after.end};
    };
    using w = std::array<long, 4>;  // handed out, reads, window first, window end
    EXPECT_EQ(window_after(0), (w{1, 1, 0, 20}));
    EXPECT_EQ(window_after(19), (w{1, 0, 0, 20}));
    EXPECT_EQ(window_after(20), (w{1, 1, 19, 39}));
    EXPECT_EQ(window_after(18), (w{1, 1, 0, 20}));
    // One read is made even though no record 39 exists: the window starts one before the wanted
    // index, at 38, and ends with the file at 39.
    EXPECT_EQ(window_after(39), (w{0, 1, 38, 39}));  // past the end
    EXPECT_EQ(window_after(-2), (w{0, 0, 38, 39}));  // leaves the cache as it was
    EXPECT_EQ(window_after(38), (w{1, 0, 38, 39}));
    // The reported bounds still say 38 to 39 after this call. That the window was emptied shows in
    // the next line, where index 38, a hit two lines earlier, costs a read.
    EXPECT_EQ(window_after(-1), (w{0, 0, 38, 39}));  // empties it
    EXPECT_EQ(window_after(38), (w{1, 1, 37, 39}));

    // Walking forward refills once every 19 records, each with one read.
    const std::vector<device_record> hundred = numbered_records(100);
    write_database(hundred);
    ASSERT_TRUE(db_open());
    long before = db_cache_reads().count;
    for (int i = 0; i < 100; ++i) {
        const device_record* record = db_get_record(i);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(company_of(*record), company_of(hundred[static_cast<std::size_t>(i)]));
    }
    // The windows start at 0, 19, 38, 57, 76 and 95, since each one repeats the last record of the
    // one before. That makes six reads for 100 records.
    EXPECT_EQ(db_cache_reads().count - before, 6);
}

// A failed db_open() is not final: the count and the reads answer as for an empty database, and
// once the file exists they find it without another db_open().
TEST_F(database_test, missing_file_reads_nothing_until_it_appears) {
    EXPECT_FALSE(db_open());
    EXPECT_EQ(db_record_count(), 0);
    EXPECT_EQ(db_get_record(0), nullptr);
    write_database(numbered_records(3));
    EXPECT_EQ(db_record_count(), 3);
    EXPECT_NE(db_get_record(2), nullptr);
}

// The limit decides which write fails. With 372-byte records, 3000 bytes end among the records
// before the new one; 20 records and 100 bytes end inside the new record at place 20; 40 records
// and 100 bytes end inside the last old record, now the 41st.
TEST_F(database_test, file_size_limit_gives_disk_full_and_changes_nothing) {
    const std::vector<device_record> stored = numbered_records(40);
    const std::string old_bytes = bytes_of(stored);
    // "Company 00019x" sorts after "Company 00019", which has index 19, and before "Company
    // 00020".
    const device_record added = make_record("Company 00019x");  // goes at place 20
    struct case_t {
        rlim_t limit;
        char bells;  // one for the new record's bytes, two for the others'
    } cases[] = {{3000, '2'}, {20 * record_size + 100, '1'}, {40 * record_size + 100, '2'}};
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.limit);
        write_file("database.dat", old_bytes);
        ASSERT_TRUE(db_open());
        // The child neither ignores nor catches the limit's signal.
        testing::child_result child = testing::run_in_child([&] {
            int bells = console.bells();
            // The error message waits for a key. One is queued here, and the check of keys_left()
            // afterwards shows that the message took it.
            console.push_keys({'x'});
            testing::limit_file_size(c.limit);
            // The process is left with the default action for SIGXFSZ, which ends a process that
            // writes past its limit. The insertion itself has to keep that signal from ending the
            // child, and the exited check in the parent tests it.
            db_insert_record(added);
            std::string result = screen_and_bells(console, bells);
            if (console.keys_left() != 0) result += "key not read";
            // No record from before the failure is handed out from the cache.
            long reads = db_cache_reads().count;
            // A read count higher by exactly one shows that record 20 came from the file again and
            // not from a window filled earlier.
            if (db_get_record(20) == nullptr || db_cache_reads().count != reads + 1) result += "stale cache";
            return result;
        });
        EXPECT_TRUE(child.exited) << "ended by signal " << child.ending_signal;
        // The 33 characters are the bell digit, a space, the empty top row and the two message
        // rows with their line ends. The rest of the screen is not compared.
        EXPECT_EQ(child.output.substr(0, 33), std::string(1, c.bells) +
                                                   " \nERROR:  DISK FULL\nHit any key\n");
        EXPECT_EQ(child.output.find("key not read"), std::string::npos);
        EXPECT_EQ(child.output.find("stale cache"), std::string::npos);
        EXPECT_EQ(read_file("database.dat"), old_bytes);
        EXPECT_EQ(stray_files(), 0);
    }
}

// Runs the insertion in a child process; returns its pid.
pid_t insert_in_child(const device_record& record) {
    // The child reports by exit status: 0 when the insertion returned, 1 when the database did not
    // open or something was thrown. The caller has to wait for the pid. It ends with _exit so that
    // it does not run on into the rest of the parent's test.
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

// A change killed after each step of its replacement leaves the old file,
// byte for byte, until the new one is renamed over it, and then the new
// one; the backup changes only with its own rename. What the kill left
// beside the file goes with the next change.
TEST_F(database_test, a_change_killed_after_any_step_leaves_the_old_file_or_the_new) {
    // The added record belongs after "Company 02500", so at index 2501. The new file therefore
    // differs from the old one in the middle and in its length, and the two cannot be taken for
    // each other.
    const std::vector<device_record> stored = numbered_records(5000);
    const std::string old_bytes = bytes_of(stored);
    const std::string old_backup = "the backup before";
    const device_record added = make_record("Company 02500x");
    std::vector<device_record> with_added = stored;
    with_added.insert(with_added.begin() + 2501, added);
    const std::string new_bytes = bytes_of(with_added);
    // One row for each step after which the child is killed, with the state expected on disk. Step
    // 4 is the rename over the database and step 5 the rename over the backup, so between them the
    // new file is in place while the old backup still stands.
    const struct {
        int step;
        bool new_in_place;
        bool backup_made;
        int leftovers;  // the new file, the old file's temporary name
    } steps[] = {
        {1, false, false, 1}, {2, false, false, 1}, {3, false, false, 2},
        {4, true, false, 1},  {5, true, true, 0},   {6, true, true, 0},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE("killed after step " + std::to_string(step.step));
        // Each round starts from an empty folder, so leftovers counted below come from this
        // round's kill.
        for (const auto& entry : std::filesystem::directory_iterator(".")) std::filesystem::remove(entry.path());
        write_file("database.dat", old_bytes);
        write_file("database.bak", old_backup);
        // The hook has to be set before the fork, as the child gets its copy of it there. SIGKILL
        // cannot be caught, so no destructor or handler of the child tidies up.
        test_seams::after_replacement_step = [&step](int done) {
            if (done == step.step) ::raise(SIGKILL);
        };
        const pid_t child = insert_in_child(added);
        // Cleared in the parent before its own insertion below, which would otherwise run the hook
        // and kill the test.
        test_seams::after_replacement_step = nullptr;
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        // The two contents are compared with == inside EXPECT_TRUE, so a mismatch does not print
        // files of 5000 records.
        EXPECT_TRUE(read_file("database.dat") == (step.new_in_place ? new_bytes : old_bytes));
        EXPECT_TRUE(read_file("database.bak") == (step.backup_made ? old_bytes : old_backup));
        EXPECT_EQ(stray_files(), step.leftovers);

        // The next change removes them.
        ASSERT_TRUE(db_open());
        // The parent now makes a complete change over what the kill left. If the new file was
        // already in place, this is the second added record and the count grows by two; otherwise
        // the first insertion was lost as a whole and it grows by one.
        db_insert_record(make_record("Company 04000x"));
        EXPECT_EQ(read_database().size(), stored.size() + (step.new_in_place ? 2 : 1));
        EXPECT_EQ(stray_files(), 0);
    }
}

// Runs each job in a child process of its own, all started at once when a
// pipe closes, and expects every job to succeed.
void run_together(const std::vector<std::function<bool()>>& jobs) {
    // The gate makes the jobs overlap: a child blocks in read() until the last write end of the
    // pipe is closed, which gives end of file to all of them together. Nothing is ever written to
    // it. A child has to close its own copy of the write end first, or it would wait for itself.
    int gate[2];
    ASSERT_EQ(::pipe(gate), 0);
    std::vector<pid_t> children;
    for (const std::function<bool()>& job : jobs) {
        pid_t pid = ::fork();
        if (pid == 0) {
            ::close(gate[1]);
            char byte;
            (void)::read(gate[0], &byte, 1);
            // A job that returns false or throws gives exit status 1. Exceptions are stopped here,
            // since one leaving the child's branch would carry it into the parent's code.
            bool done = false;
            try {
                done = job();
            } catch (...) {
            }
            ::_exit(done ? 0 : 1);
        }
        children.push_back(pid);
    }
    ::close(gate[0]);
    ::close(gate[1]);
    for (pid_t child : children) {
        int status = 0;
        ::waitpid(child, &status, 0);
        // Checks both parts, because a child ended by a signal has no exit status to look at.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
}

// Two processes insert 12 records each into the same gap, between "Company 00099" and "Company
// 00100". A change that worked from a stale copy of the file would drop records of the other
// process.
TEST_F(database_test, concurrent_insertions_lose_nothing) {
    std::vector<device_record> expected = numbered_records(200);
    write_database(expected);
    std::vector<device_record> first = numbered_records(12, "Company 00099 first");
    std::vector<device_record> second = numbered_records(12, "Company 00099 second");

    // The returned job refers to the list it is given instead of copying it, so the list has to
    // live until run_together() returns, as first and second do.
    auto insert_all = [](const std::vector<device_record>& records) {
        return [&records] {
            if (!db_open()) return false;
            for (const device_record& record : records) db_insert_record(record);
            return true;
        };
    };
    run_together({insert_all(first), insert_all(second)});

    // The keys fix the result however the two processes take turns. Inserting the second group at
    // 100 and then the first group at the same place leaves "first" before "second", as they sort.
    expected.insert(expected.begin() + 100, second.begin(), second.end());
    expected.insert(expected.begin() + 100, first.begin(), first.end());
    EXPECT_EQ(read_file("database.dat"), bytes_of(expected));
}


// In the first case, adding C to D, A, C, B, E, the scan from the end passes E and stops at B,
// which has index 3, so the place is 4. Looking for the first larger record from the front would
// give 0, at D.
TEST_F(database_test, insertion_place_is_the_backward_scans_on_any_file) {
    // The place is one past the last record, counted from the end, whose key
    // is smaller; on an unsorted file that need not be the first larger one.
    struct case_t {
        const char* name;
        std::vector<const char*> stored;
        const char* added;
        std::size_t place;
    } cases[] = {
        {"smaller one near the end wins", {"D", "A", "C", "B", "E"}, "C", 4},
        {"nothing smaller: the front", {"D", "E", "F"}, "C", 0},
        {"equal keys count as larger", {"B", "C", "C", "A", "C"}, "c", 4},
        {"only equal keys", {"x", "X", "x"}, "X", 0},
        {"smaller at the end", {"Z", "Y", "A"}, "M", 3},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<device_record> stored;
        for (const char* company : c.stored) stored.push_back(make_record(company));
        EXPECT_EQ(db_insertion_place(stored, make_record(c.added)), c.place);
    }

    // Many random unsorted files, against the scan written out plainly.
    auto key = [](const device_record& record) {
        std::string text;
        for (std::string_view field : {std::string_view(record.company, 30),
                                       std::string_view(record.product, 50), std::string_view(record.port, 20)}) {
            std::string part(field.substr(0, field.find('\0')));
            for (char& ch : part) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            part.resize(field.size(), '\0');
            text += part;
        }
        return text;
    };
    // A fixed seed gives the same 200 files on each run, so a failing trial number can be
    // repeated.
    std::mt19937 random(7);
    // The last name is written as two literals because c is a hexadecimal digit and would
    // otherwise become part of the \x8e escape.
    const char* names[] = {"acme", "ACME", "Baker", "baker co", "Zeta", "\x8e" "cole"};
    const char* ports[] = {"COM1", "com1", "COM2"};
    for (int trial = 0; trial < 200; ++trial) {
        std::vector<device_record> stored;
        // Between 0 and 11 records, so the empty file is among the possible ones, for which the
        // place is 0.
        int count = static_cast<int>(random() % 12);
        for (int i = 0; i < count; ++i) stored.push_back(make_record(names[random() % 6], "M", ports[random() % 3]));
        device_record added = make_record(names[random() % 6], "M", ports[random() % 3]);
        std::size_t expected = stored.size();
        while (expected > 0 && !(key(stored[expected - 1]) < key(added))) --expected;
        ASSERT_EQ(db_insertion_place(stored, added), expected) << "trial " << trial;
    }
}

// The backup goes back one change and no further: after the second insertion it holds the file
// with the first one in it, not the three original records.
TEST_F(database_test, every_change_keeps_the_file_before_it) {
    const std::vector<device_record> stored = numbered_records(3);
    write_database(stored);
    ASSERT_TRUE(db_open());
    db_insert_record(make_record("Company 00001x"));
    const std::string after_first = read_file("database.dat");
    EXPECT_EQ(read_file("database.bak"), bytes_of(stored));
    db_insert_record(make_record("Company 00000x"));
    EXPECT_EQ(read_file("database.bak"), after_first);
    EXPECT_EQ(read_database().size(), 5u);
    EXPECT_EQ(stray_files(), 0);

    // Where hard links fail, the backup is a copy.
    const std::string before_third = read_file("database.dat");
    // The filter refusing link() cannot be taken off a process again, so it is put on a child. The
    // child inherits the open database and changes the same file, and the parent then looks at the
    // result.
    testing::child_result child = testing::run_in_child([] {
        if (!testing::refuse_hard_links()) return std::string("no filter");
        db_insert_record(make_record("Company 00002x"));
        return std::string("done");
    });
    ASSERT_EQ(child.output, "done");
    EXPECT_EQ(read_file("database.bak"), before_third);
    EXPECT_EQ(read_database().size(), 6u);
    // A count of 1 shows that the database shares its file with no other name, so a later write to
    // the backup cannot reach it.
    EXPECT_EQ(std::filesystem::hard_link_count("database.dat"), 1u);
    EXPECT_EQ(stray_files(), 0);
}

// The last extension of the last path part is replaced. A dot in a folder's name or at the start
// of the file's name begins no extension, so ".bak" is appended there. A file already ending in
// .bak gets a second one, because its backup would otherwise have the name of the file itself.
TEST_F(database_test, backup_names) {
    struct case_t {
        const char* path;
        const char* backup;
    } cases[] = {
        {"database.dat", "database.bak"},
        {"/srv/shop/devices.db", "/srv/shop/devices.bak"},
        {"devices", "devices.bak"},
        {"my.folder/devices", "my.folder/devices.bak"},
        {".devices", ".devices.bak"},
        {"devices.tar.dat", "devices.tar.bak"},
        {"devices.bak", "devices.bak.bak"},
    };
    for (const case_t& c : cases) EXPECT_EQ(db_backup_name(c.path), c.backup) << c.path;
}

// db_open_file() sets the name that later changes and backups go by. The database.dat beside it
// shows that the insertion did not fall back to the default name.
TEST_F(database_test, another_file_is_changed_with_its_own_backup) {
    const std::vector<device_record> stored = numbered_records(2);
    std::filesystem::create_directory("shop");
    write_file("shop/devices.db", bytes_of(stored));
    write_database({make_record("Untouched")});
    const std::string program_file = read_file("database.dat");
    ASSERT_TRUE(db_open_file("shop/devices.db"));
    EXPECT_EQ(db_record_count(), 2);
    db_insert_record(make_record("Company 00000x"));
    EXPECT_EQ(read_file("shop/devices.bak"), bytes_of(stored));
    EXPECT_EQ(read_file("shop/devices.db").size(), 3 * record_size);
    EXPECT_EQ(read_file("database.dat"), program_file);
    EXPECT_FALSE(std::filesystem::exists("database.bak"));
}

TEST_F(database_test, reset_closes_the_file_and_forgets_the_reads_and_the_name) {
    // Listing the folder needs a descriptor too, which is counted. That happens at every call, so
    // it drops out when two counts are compared.
    auto open_files = [] {
        return std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                             std::filesystem::directory_iterator());
    };
    std::filesystem::create_directory("shop");
    write_file("shop/devices.db", bytes_of(numbered_records(3)));
    write_database(numbered_records(2));
    const auto before = open_files();
    ASSERT_TRUE(db_open_file("shop/devices.db"));
    // Three records are in the shop's file and two in database.dat. Index 2 exists here and is
    // null at the end of the test, which tells the two files apart.
    ASSERT_NE(db_get_record(2), nullptr);
    ASSERT_EQ(open_files(), before + 1);

    db_reset();
    EXPECT_EQ(open_files(), before);
    cache_reads reads = db_cache_reads();
    // The read counter goes back to 0 as well as the window, so a count noted before db_reset()
    // cannot be compared with one taken after it.
    EXPECT_EQ((std::array<long, 3>{reads.count, reads.first, reads.end}), (std::array<long, 3>{0, 0, 0}));
    // Unopened, the database is database.dat of the current folder.
    EXPECT_EQ(db_record_count(), 2);
    EXPECT_EQ(db_get_record(2), nullptr);
}

// The merge reads the file in blocks of 704 records: runs placed on both
// sides of the boundaries, replacing and adding, and the order checked
// across them.
TEST_F(database_test, a_merge_places_runs_across_the_blocks_it_reads) {
    // The boundaries lie at 704 and 1408. The incoming keys are put on 703 and 704, on 1408, and
    // between 703 and 704 and between 1407 and 1408, so a run has to be matched on either side of
    // a block's end.
    const std::vector<device_record> stored = numbered_records(1500);
    write_database(stored);
    ASSERT_TRUE(db_open());
    // Gives the full key of a numbered record, so that it counts as the same one, with a note by
    // which the replacement can be recognized in the file.
    auto noted = [](const char* company, const char* note) {
        device_record record = make_record(company, "model", "COM1");
        testing::set_field(record.note1, note);
        return record;
    };
    const device_record second_of_two = noted("Company 00704", "second");
    const std::vector<device_record> sorted = {
        make_record("A first"),           noted("Company 00000", "new"),  noted("Company 00703", "new"),
        make_record("Company 00703a"),    noted("Company 00704", "first"), second_of_two,
        make_record("Company 01407a"),    noted("Company 01408", "new"),  noted("Company 01499", "new"),
        make_record("Z last"),
    };
    // The last of each run is chosen, but none of the one at 01407a.
    std::vector<std::string> runs;
    // Called once for each run of equal keys in the sorted list, with the run's bounds and whether
    // the file has that key. The answer is an offset within the run: for the run 4-6 it is 6 - 4 -
    // 1 = 1, which picks index 5, the second of the two.
    const merge_choice choose = [&](std::size_t first, std::size_t end, bool in_file) -> std::optional<std::size_t> {
        runs.push_back(std::to_string(first) + "-" + std::to_string(end) + (in_file ? " in file" : ""));
        if (first == 6) return std::nullopt;
        return end - first - 1;
    };
    // The whole-list edit is the other way to make the change, for a file that is out of order. A
    // call here would mean the merge took a sorted file for an unsorted one.
    const record_edit not_called = [](record_list&) {
        ADD_FAILURE() << "the file is in order";
        return false;
    };
    EXPECT_EQ(db_merge(sorted, choose, not_called).status, change_status::done);
    EXPECT_EQ(runs, (std::vector<std::string>{"0-1", "1-2 in file", "2-3 in file", "3-4", "4-6 in file",
                                              "6-7", "7-8 in file", "8-9 in file", "9-10"}));
    std::vector<device_record> expected = stored;
    // The replacements come first because their indexes count the old records. The insertion at
    // 704 then comes before the one at the front, which would move that place by one.
    expected[0] = sorted[1];
    expected[703] = sorted[2];
    expected[704] = second_of_two;
    expected[1408] = sorted[7];
    expected[1499] = sorted[8];
    expected.insert(expected.begin() + 704, sorted[3]);
    expected.insert(expected.begin(), sorted[0]);
    expected.push_back(sorted[9]);
    EXPECT_EQ(read_file("database.dat"), bytes_of(expected));
    EXPECT_EQ(read_file("database.bak"), bytes_of(stored));

    // No choice: nothing is written.
    runs.clear();
    const merge_choice none = [](std::size_t, std::size_t, bool) { return std::optional<std::size_t>(); };
    EXPECT_EQ(db_merge(sorted, none, not_called).status, change_status::not_stored);
    // The backup still holds the records from before the first merge. A rewrite with unchanged
    // content would have replaced it by the merged file.
    EXPECT_EQ(read_file("database.bak"), bytes_of(stored));

    // Out of order only across the first boundary: the whole-list edit.
    std::vector<device_record> unsorted = stored;
    // Records 703 and 704 are the last of one block and the first of the next. After the swap each
    // block is still in order within itself, so the disorder shows only when the last key of a
    // block is kept and compared with the first of the following one.
    std::swap(unsorted[703], unsorted[704]);
    write_database(unsorted);
    ASSERT_TRUE(db_open());
    std::size_t edited = 0;
    const record_edit edit = [&](record_list& records) {
        edited = records.size();
        records.erase(records.begin());
        return true;
    };
    // The edit decides the whole result here: the file becomes the unsorted list without its first
    // record, and nothing from the sorted list is added.
    EXPECT_EQ(db_merge(sorted, choose, edit).status, change_status::done);
    EXPECT_EQ(edited, unsorted.size());
    EXPECT_EQ(read_file("database.dat"), bytes_of(std::vector<device_record>(unsorted.begin() + 1, unsorted.end())));
    EXPECT_EQ(stray_files(), 0);
}

// db_change() gives the edit the complete list and writes it back if the edit returns true.
// Outcomes go back to the caller as values, so the screen is compared with its state at the start.
TEST_F(database_test, a_change_returns_its_outcome_and_shows_nothing) {
    const std::vector<device_record> stored = numbered_records(4);
    write_database(stored);
    ASSERT_TRUE(db_open());
    const std::string blank_screen = screen_text();

    // A batch: two added, one replaced, one removed, in one rewrite.
    change_outcome outcome = db_change([](record_list& records) {
        // Record 3 is removed before the insertions, and each place is worked out on the list as
        // it then is. "Company 00002x" goes to the end at index 3, and "A first" then goes to 0.
        records.erase(records.begin() + 3);
        records[1] = make_record("Company 00001", "Edited");
        for (const char* company : {"Company 00002x", "A first"}) {
            device_record added = make_record(company);
            records.insert(records.begin() + static_cast<std::ptrdiff_t>(db_insertion_place(records, added)),
                           added);
        }
        return true;
    });
    EXPECT_EQ(outcome.status, change_status::done);
    EXPECT_EQ(outcome.failure.error, 0);
    std::vector<device_record> expected = {make_record("A first"), stored[0],
                                           make_record("Company 00001", "Edited"), stored[2],
                                           make_record("Company 00002x")};
    EXPECT_EQ(read_file("database.dat"), bytes_of(expected));
    EXPECT_EQ(read_file("database.bak"), bytes_of(stored));

    // An edit that gives up writes nothing and keeps the backup.
    outcome = db_change([](record_list& records) {
        records.clear();
        return false;
    });
    EXPECT_EQ(outcome.status, change_status::not_stored);
    EXPECT_EQ(read_file("database.dat"), bytes_of(expected));
    EXPECT_EQ(read_file("database.bak"), bytes_of(stored));

    // A stray piece at the end is not handed to the edit and is dropped.
    write_file("database.dat", bytes_of(expected) + "xy");
    std::size_t seen = 0;
    // The edit changes nothing but returns true, and that alone causes a rewrite. The new file is
    // made of whole records, so the two extra bytes disappear.
    outcome = db_change([&seen](record_list& records) {
        seen = records.size();
        return true;
    });
    EXPECT_EQ(seen, expected.size());
    EXPECT_EQ(read_file("database.dat"), bytes_of(expected));
    EXPECT_EQ(screen_text(), blank_screen);
    EXPECT_EQ(stray_files(), 0);
}

// An exception leaving the edit is turned into a failed outcome: std::bad_alloc becomes the read
// step with ENOMEM. The list was already cleared by then, which shows that nothing of it reaches
// the file.
TEST_F(database_test, running_out_of_memory_changes_nothing_and_gives_up_the_lock) {
    const std::string old_bytes = bytes_of(numbered_records(3));
    write_file("database.dat", old_bytes);
    ASSERT_TRUE(db_open());
    change_outcome outcome = db_change([](record_list& records) -> bool {
        records.clear();
        throw std::bad_alloc();
    });
    EXPECT_EQ(outcome.status, change_status::failed);
    EXPECT_EQ(outcome.failure.step, file_step::read);
    EXPECT_EQ(outcome.failure.error, ENOMEM);
    EXPECT_EQ(read_file("database.dat"), old_bytes);
    // A flock() lock belongs to an open file description, so a second open() in the same process
    // would be refused like another program. LOCK_NB turns a lock still held into an error instead
    // of a test that hangs.
    int other = ::open("database.dat", O_RDONLY);
    ASSERT_GE(other, 0);
    EXPECT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    ::close(other);
}

TEST_F(database_test, a_folder_that_cannot_be_written_gives_the_write_error) {
    const std::string old_bytes = bytes_of(numbered_records(3));
    write_file("database.dat", old_bytes);
    // The file itself stays writable for everybody, so an unprivileged child can open it, and the
    // refusal comes from the folder, in which the change has to create its new file.
    ASSERT_EQ(::chmod("database.dat", 0666), 0);
    ASSERT_EQ(::chmod(".", 0555), 0);
    testing::child_result child = testing::run_in_child([&] {
        // Mode 0555 does not stop root, hence the change of user. The access() check afterwards
        // covers machines where the folder remains writable even so.
        if (!testing::drop_write_privileges() || ::access(".", W_OK) == 0) return std::string("writable");
        if (!db_open()) return std::string("cannot open");
        change_outcome outcome = db_change([](record_list&) { return true; });
        std::string result = failed_step(outcome) + " " + std::to_string(outcome.failure.error) +
                             (outcome.disk_full() ? " full" : " other") + "|";
        console.push_keys({'x'});
        db_insert_record(make_record("Company 00001x"));
        return result + screen_text();
    });
    // The mode is put back before the skip and the checks, so the folder can be written again on
    // every way out from here on.
    ASSERT_EQ(::chmod(".", 0700), 0);
    if (child.output == "writable") GTEST_SKIP() << "no user here for whom the folder is read-only";
    EXPECT_EQ(child.output.substr(0, child.output.find('|')),
              "write " + std::to_string(EACCES) + " other");
    // The 41 characters are the empty top row and the two message rows. EACCES is reported as a
    // disk error and not as a full disk.
    EXPECT_EQ(child.output.substr(child.output.find('|') + 1, 41),
              "\nDisk error -- seeking file.\nHit any key\n");
    EXPECT_EQ(read_file("database.dat"), old_bytes);
    EXPECT_EQ(stray_files(), 0);
}

// The replacement has to be made beside the link's target. Renaming a new file over the link would
// turn the link into a regular file and leave shared/devices.dat with the old records. The backup
// follows the target's folder and name as well.
TEST_F(database_test, a_symbolic_link_keeps_naming_the_replaced_file) {
    const std::vector<device_record> stored = numbered_records(2);
    std::filesystem::create_directory("shared");
    write_file("shared/devices.dat", bytes_of(stored));
    std::filesystem::create_symlink("shared/devices.dat", "database.dat");
    ASSERT_TRUE(db_open());
    const device_record added = make_record("Company 00000x");
    db_insert_record(added);
    EXPECT_TRUE(std::filesystem::is_symlink("database.dat"));
    EXPECT_EQ(std::filesystem::read_symlink("database.dat"), "shared/devices.dat");
    EXPECT_EQ(read_file("shared/devices.dat"), bytes_of({stored[0], added, stored[1]}));
    EXPECT_EQ(read_file("shared/devices.bak"), bytes_of(stored));
    EXPECT_EQ(stray_files(), 1);  // the folder
    int in_shared = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("shared")) ++in_shared;
    // The data file and its backup, with no temporary file left in the folder where the change
    // worked.
    EXPECT_EQ(in_shared, 2);
    EXPECT_EQ(db_record_count(), 3);
}

TEST_F(database_test, the_owner_group_and_permissions_are_kept) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
    write_database(numbered_records(2));
    constexpr uid_t other_user = 4321;
    constexpr gid_t other_group = 4322;
    ASSERT_EQ(::chown("database.dat", other_user, other_group), 0);
    ASSERT_EQ(::chmod("database.dat", 0604), 0);
    ASSERT_TRUE(db_open());
    // The second insertion matters because by then a backup exists and is itself replaced, so
    // owner and mode have to survive both situations.
    for (const char* company : {"Company 00000x", "Company 00000y"}) {  // new file, then the old backup's
        db_insert_record(make_record(company));
        struct stat replaced {};
        ASSERT_EQ(::stat("database.dat", &replaced), 0);
        EXPECT_EQ(replaced.st_uid, other_user);
        EXPECT_EQ(replaced.st_gid, other_group);
        // The mask takes off the file type bits that st_mode also carries and keeps the
        // permissions with the set-id and sticky bits.
        EXPECT_EQ(replaced.st_mode & 07777, 0604u);
    }
    EXPECT_EQ(read_database().size(), 4u);
}

// An import into no database whose records all went to its new file, when
// another program made the database meanwhile: the link is refused, and
// the records go into that database as a change of it.
TEST_F(database_test, an_import_into_no_database_joins_one_made_meanwhile) {
    // The open fails, as there is no such file yet, and the import below starts from that state.
    ASSERT_FALSE(db_open_file("database.dat"));
    const std::vector<device_record> imported = {make_record("Acme"), make_record("Zeta")};
    const device_record theirs = make_record("Mid");
    db_import import;
    ASSERT_NE(import.sink(), nullptr);
    import.sink()->write(0, imported);
    // The other program's database appears after the import has written its new file and before
    // store(). It already has Zeta, so that record is skipped, while Acme is added in front of
    // Mid.
    write_database({theirs, make_record("Zeta")});
    std::vector<import_action> actions;
    const change_outcome outcome = import.store(imported, {}, true, false, actions);
    EXPECT_EQ(outcome.status, change_status::done);
    // The new file prepared by the import was not used as it stood, since it lacks Mid; the backup
    // therefore holds the other program's two records.
    EXPECT_FALSE(import.stored_as_given());
    EXPECT_EQ(actions, (std::vector<import_action>{import_action::stored, import_action::skipped}));
    EXPECT_EQ(read_file("database.dat"), bytes_of({imported[0], theirs, imported[1]}));
    EXPECT_EQ(read_file("database.bak"), bytes_of({theirs, imported[1]}));
    EXPECT_EQ(stray_files(), 0);
}

// An import into an empty database holds its lock from its beginning, so
// that no other change comes between; its new file is the database then.
TEST_F(database_test, an_import_into_an_empty_database_holds_the_lock_until_stored) {
    write_file("database.dat", "");
    ASSERT_TRUE(db_open());
    const std::vector<device_record> imported = {make_record("Acme"), make_record("Zeta")};
    db_import import;
    ASSERT_NE(import.sink(), nullptr);
    import.sink()->write(0, imported);
    // The child opens the file for itself and so competes for the lock, although it also inherits
    // the import's descriptor. Its ending does not release the parent's lock, because the parent
    // still has that descriptor open.
    const testing::child_result other = testing::run_in_child([] {
        if (!db_open()) return std::string("cannot open");
        // A waiter is told the time waited so far and returns whether to go on. This one gives up
        // at 200 milliseconds, and the insertion then fails at the lock step.
        const lock_waiter give_up = [](std::chrono::milliseconds waited) {
            return waited < std::chrono::milliseconds(200);
        };
        const change_outcome outcome = db_insert(make_record("Other"), give_up).outcome;
        return failed_step(outcome);
    });
    EXPECT_EQ(other.output, "lock");
    std::vector<import_action> actions;
    EXPECT_EQ(import.store(imported, {}, true, false, actions).status, change_status::done);
    EXPECT_TRUE(import.stored_as_given());
    EXPECT_EQ(read_file("database.dat"), bytes_of(imported));
    // The backup is the database as it was before the import, a file without content, and not a
    // missing file.
    EXPECT_EQ(read_file("database.bak"), "");
    EXPECT_EQ(stray_files(), 0);
}

TEST_F(database_test, only_the_leftovers_of_killed_changes_are_removed) {
    write_database(numbered_records(20000));
    // Besides it, names that are not a change's own.
    write_file("database.dat.new-Ab12Cd", "left by an older kill");
    write_file("database.dat.new-long-name", "kept");
    write_file("other.dat.new-Ab12Cd", "kept");
    ASSERT_TRUE(db_open());
    db_insert_record(make_record("Company 10000x"));
    EXPECT_EQ(read_database().size(), 20001u);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(".")) names.push_back(entry.path().filename());
    // A directory is listed in no particular order, so the names are sorted before the comparison.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"database.bak", "database.dat", "database.dat.new-long-name",
                                                "other.dat.new-Ab12Cd"}));
}

// The search for a deletion is part of the change: it sees the file that
// another copy put in place after this one opened it, over 1,500 records
// (more than one block read).
TEST_F(database_test, a_deletion_by_text_finds_the_record_in_the_file_as_it_is_changed) {
    write_database(numbered_records(1500, "Old"));
    ASSERT_TRUE(db_open_file("database.dat"));
    std::vector<device_record> replaced = numbered_records(1500, "New");
    write_file("database.new", bytes_of(replaced));
    std::filesystem::rename("database.new", "database.dat");

    std::vector<numbered_record> found;
    // The file this process has open still contains "Old" in each record. Finding none shows that
    // the search reads the file now standing under the name.
    EXPECT_EQ(db_delete_matching("OLD", found).status, change_status::not_stored);
    EXPECT_TRUE(found.empty());
    // A word that fits more than one record deletes nothing; the matches are handed back instead,
    // here all 1500, so that one can be chosen. A later call replaces the contents of the list, as
    // the single match below shows.
    EXPECT_EQ(db_delete_matching("NEW", found).status, change_status::not_stored);
    EXPECT_EQ(found.size(), 1500u);

    const change_outcome deleted = db_delete_matching("NEW 01234", found);
    EXPECT_EQ(deleted.status, change_status::done);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found.front().index, 1234u);
    EXPECT_EQ(company_of(found.front().record), company_of(replaced[1234]));
    replaced.erase(replaced.begin() + 1234);
    EXPECT_EQ(read_file("database.dat"), bytes_of(replaced));
}

// The index passed is that of the original list and soon goes stale: once records 1, 3, 5, 7 and 9
// are deleted, record 10 stands at 5. Passing the record itself as well lets the change reach the
// right one wherever it has moved to.
TEST_F(database_test, concurrent_edits_and_deletions_lose_nothing) {
    const std::vector<device_record> stored = numbered_records(60);
    write_database(stored);
    auto edited = [](const device_record& record) {
        device_record copy = record;
        testing::set_field(copy.product, "Edited");
        return copy;
    };
    // Even records edited in one process, odd ones deleted in another.
    auto change_every_other = [&](int parity) {
        return [&stored, &edited, parity] {
            bool all_done = db_open();
            // The first change that fails ends the loop, and the job's false result reaches the
            // parent as exit status 1.
            for (int i = parity; i < 60 && all_done; i += 2) {
                const device_record& record = stored[static_cast<std::size_t>(i)];
                all_done = parity == 0 ? db_replace_record(i, record, edited(record))
                                       : db_delete_record(i, record);
            }
            return all_done;
        };
    };
    run_together({change_every_other(0), change_every_other(1)});
    std::vector<device_record> expected;
    // The thirty even records remain, edited. The company names differ, so the new product does
    // not alter their order.
    for (int i = 0; i < 60; i += 2) expected.push_back(edited(stored[static_cast<std::size_t>(i)]));
    EXPECT_EQ(read_file("database.dat"), bytes_of(expected));
    EXPECT_EQ(stray_files(), 0);
}

}  // namespace
}  // namespace harnex

namespace harnex {
namespace {

// The one change of each kind, with what it is given.
struct one_change {
    // Names the kind of change in the trace of a failed check.
    const char* name;
    // Makes the change on the database that is open when it is called, so one entry can be run
    // again after the file has been rewritten.
    std::function<change_outcome()> run;
};

// The functions copy the list and the added record, so they stay valid after this function
// returns. Indexes 5 and 30 are used, so at least 31 records must be stored.
std::vector<one_change> changes_of_each_kind(const std::vector<device_record>& stored) {
    const device_record added = make_record("Company 00019x");
    return {
        {"insert", [=] { return db_insert(added).outcome; }},
        {"replace", [=] { return db_replace(5, stored[5], added).outcome; }},
        {"delete", [=] { return db_delete(30, stored[30]).outcome; }},
        {"whole list", [=] {
             return db_change([&](record_list& records) {
                 records.insert(records.begin() + 7, added);
                 return true;
             });
         }},
    };
}

TEST_F(database_test, a_failed_change_leaves_the_file_and_its_backup_byte_for_byte) {
    const std::vector<device_record> stored = numbered_records(40);
    const std::string old_bytes = bytes_of(stored);
    const std::string old_backup = bytes_of(numbered_records(3, "Backup"));
    for (const one_change& change : changes_of_each_kind(stored)) {
        // The limits fail at the first byte, in the third record and near the end. The last, 38
        // records and 10 bytes, is chosen for the deletion: it writes 39 records, more than that,
        // so even a file that shrinks does not fit.
        for (rlim_t limit : {rlim_t{0}, rlim_t{1000}, rlim_t{38 * record_size + 10}}) {
            SCOPED_TRACE(std::string(change.name) + " under a limit of " + std::to_string(limit));
            write_file("database.dat", old_bytes);
            write_file("database.bak", old_backup);
            ASSERT_TRUE(db_open());
            testing::child_result child = testing::run_in_child([&] {
                ::signal(SIGXFSZ, SIG_IGN);
                // The limit is set in the child alone, so the parent can go on writing whole files
                // for the next round. With the signal ignored, the write past the limit returns
                // EFBIG, which disk_full() counts as no room.
                testing::limit_file_size(limit);
                const change_outcome outcome = change.run();
                return failed_step(outcome) + " " + cause_of(outcome.failure) + " " +
                       (outcome.disk_full() ? "no room" : "") + (outcome.made() ? " made" : "");
            });
            EXPECT_EQ(child.output, "write File too large no room");
            EXPECT_TRUE(read_file("database.dat") == old_bytes);
            EXPECT_TRUE(read_file("database.bak") == old_backup);
            EXPECT_EQ(stray_files(), 0);
        }
    }
}

TEST_F(database_test, a_full_file_system_gives_disk_full_and_changes_nothing) {
    // 60 records of 372 bytes make 22,320 bytes, which take six pages of 4096. The file and its
    // backup use 12 of the 14 pages, and a new copy needs six again, even with one record deleted.
    const std::vector<device_record> stored = numbered_records(60);  // six pages of the small file system
    const std::string old_bytes = bytes_of(stored);
    for (const one_change& change : changes_of_each_kind(stored)) {
        SCOPED_TRACE(change.name);
        std::filesystem::create_directory("small");
        std::optional<testing::child_result> child = in_small_file_system("small", 14 * 4096, [&] {
            if (::chdir("small") != 0) return std::string("no folder");
            // The file and its backup leave less room than another copy needs.
            write_file("database.dat", old_bytes);
            write_file("database.bak", old_bytes);
            if (!db_open()) return std::string("cannot open");
            const change_outcome outcome = change.run();
            std::string result = cause_of(outcome.failure) + (outcome.disk_full() ? " no room" : "");
            if (read_file("database.dat") != old_bytes) result += " database changed";
            if (read_file("database.bak") != old_bytes) result += " backup changed";
            if (stray_files() != 0) result += " stray files";
            return result;
        });
        // The skip comes back as an empty optional from the mount, so a refusal by the machine is
        // kept apart from a change that went wrong.
        if (!child) GTEST_SKIP() << "this machine does not let the test mount a small file system";
        EXPECT_EQ(child->output, "No space left on device no room");
        // The small file system was mounted in the child's own namespace and is gone with it; what
        // the parent removes is its own empty folder.
        std::filesystem::remove_all("small");
    }
}

// rename() does nothing when both names are links to the same file. In the last case, a temporary
// name of the old file renamed over the backup would therefore stay behind and be counted as
// stray.
TEST_F(database_test, leftovers_and_a_backup_that_is_the_file_itself_are_put_right) {
    const std::vector<device_record> stored = numbered_records(5);
    const std::string old_bytes = bytes_of(stored);
    const device_record added = make_record("Company 00002x");
    std::vector<device_record> changed = stored;
    changed.insert(changed.begin() + 3, added);
    struct case_t {
        const char* name;
        std::function<void()> leave;
    } cases[] = {
        {"a temporary name of the old file", [] { ::link("database.dat", "database.dat.old-Xy12Zw"); }},
        {"a temporary copy", [&] { write_file("database.dat.old-Qq34Rr", old_bytes); }},
        {"a new file", [] { write_file("database.dat.new-Ab12Cd", "half"); }},
        {"the backup is the file itself", [] {
             std::filesystem::remove("database.bak");
             ::link("database.dat", "database.bak");
         }},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove("database.bak");
        write_file("database.dat", old_bytes);
        write_file("database.bak", "the backup before");
        // Runs after the file and the backup are written, since a case may link to the first or
        // take the place of the second.
        c.leave();
        ASSERT_TRUE(db_open());
        ASSERT_EQ(db_insert(added).outcome.status, change_status::done);
        EXPECT_EQ(read_file("database.dat"), bytes_of(changed));
        EXPECT_EQ(read_file("database.bak"), old_bytes);
        EXPECT_EQ(stray_files(), 0);
        struct stat file {}, backup {};
        ASSERT_EQ(::stat("database.dat", &file), 0);
        ASSERT_EQ(::stat("database.bak", &backup), 0);
        // Different inodes show that the backup is a file of its own, and the link count of 1 that
        // no temporary name still stands for the new database.
        EXPECT_NE(file.st_ino, backup.st_ino);
        EXPECT_EQ(file.st_nlink, 1u);
    }
}

TEST_F(database_test, names_that_are_not_regular_files_are_refused_untouched) {
    struct case_t {
        const char* name;
        std::function<bool()> make;  // false: this machine cannot make it
    } cases[] = {
        {"folder", [] { return ::mkdir("database.dat", 0755) == 0; }},
        {"FIFO", [] { return ::mkfifo("database.dat", 0644) == 0; }},
        {"socket", [] {
             // Binding a local socket to a path creates the name in the folder, which is all this
             // case needs; nothing connects to it.
             int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             std::strcpy(address.sun_path, "database.dat");
             return ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
         }},
        // The endless zero device, made here and never opened.
        {"character device", [] { return ::mknod("database.dat", S_IFCHR | 0644, makedev(1, 5)) == 0; }},
    };
    for (const case_t& c : cases) {
        for (bool through_a_link : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (through_a_link ? " through a symbolic link" : ""));
            std::filesystem::remove_all("database.dat");
            std::filesystem::remove_all("target");
            // The cases depend on the machine and the user, as making a device node usually needs
            // root. One that cannot be made is reported and passed over, so the others still run.
            if (!c.make()) {
                std::cerr << "skipped: cannot make a " << c.name << " here (" << std::strerror(errno) << ")\n";
                continue;
            }
            if (through_a_link) {
                // Moving the object and linking to it checks that the kind is judged by what the
                // name leads to. The link itself is no regular file either, yet a link to a
                // regular one is accepted elsewhere in these tests.
                std::filesystem::rename("database.dat", "target");
                std::filesystem::create_symlink("target", "database.dat");
            }
            // A child, so that a wait on the FIFO ends with the alarm.
            testing::child_result child = testing::run_in_child([&] {
                ::alarm(10);
                // Collects three answers: the cause from opening, the cause from an insertion, and
                // the message on the screen after a deletion. The queued key ends that message's
                // wait.
                std::string result = db_open() ? "opened" : cause_of(db_open_failure());
                result += " " + cause_of(db_insert(make_record("Acme")).outcome.failure);
                console.push_keys({'x'});
                db_delete_record(0, make_record("Acme"));
                return result + " " + screen_line(1);
            });
            EXPECT_TRUE(child.exited) << "ended by signal " << child.ending_signal;
            EXPECT_EQ(child.output, "not a regular file not a regular file "
                                    "database.dat is not a regular file; nothing was stored.");
            EXPECT_FALSE(std::filesystem::exists("database.bak"));
            // Behind a link the object named target remains and counts as the one stray file.
            // Without a link nothing else may be there, so the refusals have created no temporary
            // file.
            EXPECT_EQ(stray_files(), through_a_link ? 1 : 0);
            std::filesystem::remove_all("database.dat");
            std::filesystem::remove_all("target");
        }
    }
}

TEST_F(database_test, another_copys_change_is_seen_at_the_next_refresh) {
    write_database(numbered_records(30, "Old"));
    ASSERT_TRUE(db_open());
    ASSERT_NE(db_get_record(0), nullptr);
    EXPECT_EQ(company_of(*db_get_record(0)).substr(0, 3), "Old");

    // Another copy's change: a new file renamed over the database.
    write_file("database.new", bytes_of(numbered_records(30, "New")));
    std::filesystem::rename("database.new", "database.dat");
    // A rename leaves the old file alive for those who have it open, so this copy goes on reading
    // the old records.
    EXPECT_EQ(company_of(*db_get_record(0)).substr(0, 3), "Old");  // the open file, until refreshed
    db_refresh();
    // Index 25 lies outside the first window of 20 and index 0 inside it, so both a record read
    // afresh and one that had been cached are checked.
    ASSERT_NE(db_get_record(25), nullptr);
    EXPECT_EQ(company_of(*db_get_record(25)).substr(0, 3), "New");
    EXPECT_EQ(company_of(*db_get_record(0)).substr(0, 3), "New");

    // A name that stands for no file keeps the open one.
    std::filesystem::rename("database.dat", "elsewhere.dat");
    // No file stands under the name now, and the refresh keeps the 30 records readable instead of
    // answering with an empty database.
    db_refresh();
    EXPECT_EQ(db_record_count(), 30);
}

TEST_F(database_test, a_change_waits_for_the_lock_as_its_waiter_allows) {
    const std::string old_bytes = bytes_of(numbered_records(3));
    pid_t holder = 0;
    int release = open_with_the_lock_held(old_bytes, holder);
    ASSERT_GE(release, 0);
    std::vector<long> waits;
    // Notes the total time at each call and gives up at 300 milliseconds. The checks below expect
    // repeated calls with rising times, and an end soon after the refusal.
    const lock_waiter give_up = [&waits](std::chrono::milliseconds waited) {
        waits.push_back(waited.count());
        return waited < std::chrono::milliseconds(300);
    };
    const change_outcome given_up = db_insert(make_record("Acme"), give_up).outcome;
    EXPECT_EQ(given_up.status, change_status::failed);
    EXPECT_EQ(given_up.failure.step, file_step::lock);
    EXPECT_EQ(read_file("database.dat"), old_bytes);
    ASSERT_GE(waits.size(), 3u);
    EXPECT_TRUE(std::is_sorted(waits.begin(), waits.end()));
    EXPECT_GE(waits.back(), 300);
    EXPECT_LT(waits.back(), 1000);

    // Once the other copy lets go, the waiting change goes through.
    waits.clear();
    const lock_waiter let_go_later = [&](std::chrono::milliseconds waited) {
        // Both actions after the condition belong to it, joined by the comma. let_go() waits for
        // the holder to exit, so the lock is free when this returns, and release is set to -1 as
        // the sign that this point was reached.
        if (waited >= std::chrono::milliseconds(200)) let_go(release, holder), release = -1;
        return true;
    };
    EXPECT_EQ(db_insert(make_record("Acme"), let_go_later).outcome.status, change_status::done);
    EXPECT_EQ(release, -1);
    // Three stored records and one Acme: the attempt that gave up has added nothing.
    EXPECT_EQ(read_database().size(), 4u);
}

}  // namespace
}  // namespace harnex


namespace harnex {
namespace {

// The search as the picker made it before: every record through the cache,
// from the one after `after` to the end, then from the first to `after`.
int scan_through_cache(int after, std::string_view upper_word) {
    // Starting after the given record and coming back to it last means that a sole match finds
    // itself again. With -1 the second loop has nothing to do; with an index past the end the
    // first one stops at once and the second reads the whole file.
    for (int index = after + 1;; ++index) {
        const device_record* record = db_get_record(index);
        if (record == nullptr) break;
        if (record_contains(*record, upper_word)) return index;
    }
    for (int index = 0; index <= after; ++index) {
        const device_record* record = db_get_record(index);
        if (record == nullptr) break;
        if (record_contains(*record, upper_word)) return index;
    }
    return -1;
}

TEST_F(database_test, the_search_finds_what_the_scan_through_the_cache_found) {
    // Unsorted records over several of the search's blocks, of words from a
    // few letters so that many records hold each, some in either case, one
    // with a zero byte inside its company, and full fields whose ends meet
    // the next field's start.
    std::mt19937 random(7);
    const char* words[] = {"ab", "Ba", "a1", "zz", "x-y", "Q"};
    std::vector<device_record> records;
    for (int i = 0; i < 7000; ++i) {
        auto word = [&] { return std::string(words[random() % std::size(words)]); };
        records.push_back(make_record(word() + " " + word(), word(), word() + word()));
    }
    records[6500] = make_record("Zeta Unique", "Last of its kind", "PORT Z9");
    // The zero byte ends the company's text early, while more bytes follow it in the field. Both
    // searches have to agree on what counts as text there.
    records[4000].company[1] = '\0';
    records[2999] = make_record("The one", "at a block's end", "Y9");
    const std::string full_product = "A product name of fifty bytes which ends in a kEF.";
    // A product of exactly 50 characters fills its field and leaves no zero byte before the port,
    // so only the field's length separates "kEF." from "GH".
    ASSERT_EQ(full_product.size(), sizeof(device_record::product));
    records[1500] = make_record("Company of thirty letters, kAB", full_product, "GH port ending in Q7");
    // Bytes 32 apart that are not letters are not the same in either case.
    records[300] = make_record("Mail `home", "{1}");
    // The characters ` and @ differ by 32, as do { and [, which is also the distance between small
    // and capital letters. A comparison that ignored that bit for all bytes would stop at record
    // 300 instead of 5000.
    records[5000] = make_record("Mail @home", "[1]");
    write_database(records);
    ASSERT_TRUE(db_open());
    std::string full_word = full_product;
    // The search takes its word in upper case and does not convert it, so the product's text is
    // converted here.
    std::transform(full_word.begin(), full_word.end(), full_word.begin(), ::toupper);
    const std::string searched[] = {"AB", "BA A", "A1A1", "ZETA UNIQUE", "Z9", "Y9", "AT A BLOCK", "X-Y", "Q",
                                    "NOWHERE", "ABQ", "AB BA", "B", "9", "LAST OF ITS KIND", "UNIQUE LAST",
                                    "KAB", "ABA", "KEF.", "EF.G", "ENDING IN Q7", "Q7", "@HOME", "[1]", full_word,
                                    full_word + "G"};
    for (search_vectors vectors : {search_vectors::portable, search_vectors::avx2, search_vectors::avx512}) {
        // A kind of vectors that is not accepted is passed over, so the test runs with those the
        // machine offers.
        if (!db_use_search_vectors(vectors)) continue;
        for (const std::string& word : searched) {
            // The starting points include the one before the first record, both sides of the
            // planted matches at 2999 and 6500, the last record and one past the end.
            for (int after : {-1, 0, 1500, 2816, 2998, 2999, 4000, 6499, 6500, 6999, 7000}) {
                SCOPED_TRACE(word + " after " + std::to_string(after) + " with vectors " +
                             std::to_string(static_cast<int>(vectors)));
                EXPECT_EQ(db_find_next(after, word), scan_through_cache(after, word));
            }
        }
        // These answers are fixed numbers, so a mistake shared by both searches is noticed too.
        // The second one starts at the sole match and comes round to it.
        EXPECT_EQ(db_find_next(0, "ZETA UNIQUE"), 6500);
        EXPECT_EQ(db_find_next(6500, "ZETA UNIQUE"), 6500);
        EXPECT_EQ(db_find_next(100, "NOWHERE"), -1);
        EXPECT_EQ(db_find_next(0, "KAB"), 1500);
        EXPECT_EQ(db_find_next(0, "Q7"), 1500);
        EXPECT_EQ(db_find_next(0, full_word), 1500);
        // "EF.G" occurs in record 1500 only across the end of the product and the start of the
        // port, and a match may not span two fields.
        EXPECT_EQ(db_find_next(0, "EF.G"), -1);
        EXPECT_EQ(db_find_next(0, "@HOME"), 5000);
        EXPECT_EQ(db_find_next(0, "[1]"), 5000);
    }
}

}  // namespace
}  // namespace harnex
