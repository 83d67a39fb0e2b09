// What the screens say of the database's changes: their failures and
// warnings, a record changed meanwhile, another copy's lock, a group that
// could not be kept.
#include "screens/store_messages.h"

#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "console/console.h"
#include "console/windows.h"
#include "storage/database.h"
#include "storage/database_faults.h"
#include "support/record_fixture.h"

namespace harnex {
namespace {

using testing::bytes_of;
using testing::in_small_file_system;
using testing::let_go;
using testing::make_record;
using testing::numbered_records;
using testing::open_with_the_lock_held;
using testing::polling_console;
using testing::read_database;
using testing::read_file;
using testing::screen_line;
using testing::screen_text;
using testing::stray_files;
using testing::write_database;
using testing::write_file;

using store_messages_test = testing::console_test;

TEST_F(store_messages_test, a_backup_name_no_file_can_take_keeps_the_change_with_a_warning) {
    std::vector<device_record> records = numbered_records(3);
    const std::string old_bytes = bytes_of(records);
    write_file("database.dat", old_bytes);
    // A backup name that no file can take: a folder with a file in it.
    std::filesystem::create_directory("database.bak");
    write_file("database.bak/keep", "x");
    ASSERT_TRUE(db_open());
    console.push_keys({'x'});
    const device_record added = make_record("Company 00001x");
    db_insert_record(added);
    EXPECT_EQ(screen_line(1), "The change was stored, but the backup database.bak could not be kept:");
    EXPECT_EQ(screen_line(2), "Is a directory.");
    EXPECT_EQ(console.keys_left(), 0u);
    records.insert(records.begin() + 2, added);
    EXPECT_EQ(read_file("database.dat"), bytes_of(records));
    EXPECT_EQ(read_file("database.bak/keep"), "x");
    EXPECT_EQ(stray_files(), 0);
}

// A database shared by a group (owner 54001, group 54200, in a folder of
// the group's), changed by another user: a member of the group keeps the
// file in it without a word; one who is not a member still makes the
// change, and the bottom line says which group the file is in now, by its
// name (root) or, without one, its number.
TEST_F(store_messages_test, a_shared_database_keeps_its_group_or_says_which_it_has_now) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can act as the two users of a shared database";
    constexpr uid_t owner = 54001, changer = 54002;
    constexpr gid_t shared = 54200;
    ASSERT_EQ(::getgrgid(changer), nullptr) << "the test needs a group number without a name";
    const struct {
        const char* who;
        gid_t primary;
        int member_of;
        unsigned file_mode;
        gid_t group_after;
        const char* bottom_line;
    } cases[] = {
        {"member", changer, shared, 0660, shared, ""},
        {"in root's group", 0, -1, 0666, 0,
         "database.dat now belongs to group root: its group could not be kept."},
        {"in a group without a name", changer, -1, 0666, changer,
         "database.dat now belongs to group 54002: its group could not be kept."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.who);
        write_database(numbered_records(2));
        ASSERT_EQ(::chown("database.dat", owner, shared), 0);
        ASSERT_EQ(::chmod("database.dat", c.file_mode), 0);
        ASSERT_EQ(::chown(".", owner, shared), 0);
        ASSERT_EQ(::chmod(".", c.member_of < 0 ? 0777 : 0770), 0);
        const testing::child_result child = testing::run_in_child([&] {
            if (!testing::become_user(changer, c.primary, c.member_of)) return std::string("not changed");
            if (!db_open()) return std::string("cannot open");
            // The notice waits for a key: with none left, the screen as it
            // stands then.
            try {
                db_insert_record(make_record("Company 00000x"));
            } catch (const keys_exhausted&) {
                return screen_line(screen_rows - 1);
            }
            return std::string("no wait: ") + screen_line(screen_rows - 1);
        });
        EXPECT_EQ(child.output, *c.bottom_line != '\0' ? c.bottom_line : "no wait: ");
        struct stat changed {};
        ASSERT_EQ(::stat("database.dat", &changed), 0);
        EXPECT_EQ(changed.st_uid, changer);
        EXPECT_EQ(changed.st_gid, c.group_after);
        EXPECT_EQ(changed.st_mode & 07777, c.file_mode);
        EXPECT_EQ(read_database().size(), 3u);
        ASSERT_EQ(::chmod(".", 0700), 0);
        std::filesystem::remove("database.dat");
        std::filesystem::remove("database.bak");
    }
}

TEST_F(store_messages_test, replace_and_delete_find_the_record_by_its_bytes) {
    std::vector<device_record> stored = numbered_records(4);
    write_database(stored);
    ASSERT_TRUE(db_open());
    const device_record edited = make_record("Company 00003x", "Edited");
    // Index 1 is stale: another copy added a record in front meanwhile.
    EXPECT_TRUE(db_replace_record(0, stored[1], edited));
    EXPECT_EQ(read_file("database.dat"), bytes_of({stored[0], stored[2], stored[3], edited}));
    EXPECT_TRUE(db_delete_record(3, stored[2]));
    EXPECT_EQ(read_file("database.dat"), bytes_of({stored[0], stored[3], edited}));
    EXPECT_EQ(read_file("database.bak"), bytes_of({stored[0], stored[2], stored[3], edited}));

    // A record that is gone: nothing is stored and the user is told.
    const std::string before = read_file("database.dat");
    for (bool replacing : {true, false}) {
        win_init();
        console.push_keys({'x'});
        EXPECT_FALSE(replacing ? db_replace_record(1, stored[2], edited) : db_delete_record(1, stored[2]));
        EXPECT_EQ(screen_line(1), "This device was changed or removed meanwhile; nothing was stored.");
        EXPECT_EQ(console.keys_left(), 0u);
        EXPECT_EQ(read_file("database.dat"), before);
    }
}

TEST_F(store_messages_test, the_screens_show_disk_full_for_a_full_file_system) {
    std::filesystem::create_directory("small");
    const std::string old_bytes = bytes_of(numbered_records(60));
    std::optional<testing::child_result> child = in_small_file_system("small", 14 * 4096, [&] {
        if (::chdir("small") != 0) return std::string("no folder");
        write_file("database.dat", old_bytes);
        write_file("database.bak", old_bytes);
        if (!db_open()) return std::string("cannot open");
        console.push_keys({'x'});
        db_insert_record(make_record("Company 00030x"));
        return screen_text().substr(0, 31);
    });
    if (!child) GTEST_SKIP() << "this machine does not let the test mount a small file system";
    EXPECT_EQ(child->output, "\nERROR:  DISK FULL\nHit any key\n");
}

TEST_F(store_messages_test, the_screens_say_after_a_second_that_another_copy_is_changing_and_esc_gives_up) {
    const std::string old_bytes = bytes_of(numbered_records(3));
    pid_t holder = 0;
    int release = open_with_the_lock_held(old_bytes, holder);
    ASSERT_GE(release, 0);
    polling_console screen;
    con_set_backend(&screen);
    win_init();
    win_puts(main_window, "\r\n\r\n");
    screen.keys.push_keys({headless_console::no_key, key_esc});
    const auto start = std::chrono::steady_clock::now();
    db_insert_record(make_record("Acme"));
    const auto waited = std::chrono::steady_clock::now() - start;
    con_set_backend(&console);
    let_go(release, holder);

    EXPECT_EQ(read_file("database.dat"), old_bytes);
    EXPECT_EQ(screen.keys.keys_left(), 0u);  // no message waited for a key
    EXPECT_GE(waited, std::chrono::milliseconds(1000));
    ASSERT_EQ(screen.bottom_lines.size(), 2u);
    EXPECT_EQ(screen.bottom_lines[0],
              "Another copy of Harnex is changing the database; waiting.  Esc gives up.");
    EXPECT_EQ(screen_line(screen_rows - 1), "");  // the line is gone again
}

}  // namespace
}  // namespace harnex
