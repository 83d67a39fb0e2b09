// harnex-cli's export, import and delete: the database as text and back.
#include <stdlib.h>
#include <sys/stat.h>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "cli/cli.h"
#include "storage/database_faults.h"
#include "support/cli_run.h"
#include "support/record_fixture.h"
#include "support/test_support.h"
#include "util/test_seams.h"

namespace harnex {
namespace {

using testing::read_file;
using testing::write_file;

using run_result = testing::cli_result;
// Runs harnex-cli commands on small files in the current folder and compares exit status, output,
// messages and the bytes left on disk. A test writes a text and a database, calls run with the
// arguments, then reads the database and its backup back. The expected reports carry line numbers
// of the input text, so a line added to a sample text shifts the numbers expected after it. Some
// tests also set process-wide state, such as the test seams, an environment variable or the umask,
// and put it back before the next run.
constexpr auto run = testing::run_harnex_cli;

// Adds nothing to its base but a suite name of its own. The tests use relative file names, and
// some count the folder's entries, so they rely on starting in a current folder that holds no
// other files.
class cli_changes_test : public testing::console_test {};

// Nine lines without a blank one at the end, so text appended to it must begin with a line break
// of its own to start another device.
constexpr const char* modem_text =
    "company: Modem\nproduct: Line modem\nport: Line\ntype: M\nexpect: C12\n"
    "pin 2: TD T\npin 3: RD F\npin 7: SG N\npin 20: DTR T\n";

TEST_F(cli_changes_test, export_then_import_into_an_empty_database_gives_the_same_file) {
    const std::string starter = read_file(testing::data_path("database.dat"));
    write_file("starter.dat", starter);
    const run_result exported = run({"export", "--database", "starter.dat"});
    ASSERT_EQ(exported.status, cli_done) << exported.err;
    write_file("devices.txt", exported.out);
    // An empty file rather than a missing one: the import then has a file to replace, and its
    // backup is expected to be as empty as that file was.
    write_file("database.dat", "");
    const run_result imported = run({"import", "devices.txt"});
    EXPECT_EQ(imported.status, cli_done) << imported.err;
    // Compared byte for byte, so the export has to carry everything the records hold, their order
    // included.
    EXPECT_EQ(read_file("database.dat"), starter);
    EXPECT_EQ(read_file("database.bak"), "");
}

constexpr const char* refused_text =
    "\ncompany: Wrong\nproduct: P\nport: X\ntype: M\nexpect: C01\n"
    "pin 2: TD T\npin 7: SG N\n"
    "\ncompany: Three wires\nproduct: T\nport: X\ntype: T\nexpect: none\n"
    "pin 2: TD F\npin 3: RD T\npin 7: SG N\n"
    "\ncompany: Broken\nproduct: B\ncolour: red\n";

TEST_F(cli_changes_test, import_stores_all_or_nothing_and_reports_one_shape_of_line) {
    write_file("database.dat", "");
    write_file("in.txt", std::string(modem_text) + refused_text);
    const std::string refusals =
        "refused\t11\tWrong\tP\tX\twiring classifies as C06, not C01\n"
        "refused\t19\tThree wires\tT\tX\tno pin configuration code fits its wiring\n"
        "refused\t30\tBroken\tB\t\tunknown key\n";
    const run_result refused = run({"import", "in.txt"});
    EXPECT_EQ(refused.status, cli_refused);
    // The modem is acceptable but is not reported as stored, because the refusals keep the whole
    // text out of the database.
    EXPECT_EQ(refused.out, refusals);
    EXPECT_EQ(read_file("database.dat"), "");
    EXPECT_FALSE(std::filesystem::exists("database.bak"));

    const run_result kept_going = run({"import", "--keep-going", "in.txt"});
    // The status tells of the refusals even though --keep-going stored the modem, so a caller
    // can't take it to mean that nothing changed.
    EXPECT_EQ(kept_going.status, cli_refused);
    EXPECT_EQ(kept_going.out, "stored\t1\tModem\tLine modem\tLine\tC12\n" + refusals);
    EXPECT_EQ(read_file("database.dat").size(), record_size);

    // The same again: the stored device is skipped; --uncoded stores the
    // three-wire terminal with a blank code.
    const run_result again = run({"import", "--uncoded", "--keep-going", "in.txt"});
    EXPECT_EQ(again.status, cli_refused);
    EXPECT_EQ(again.out,
              "skipped\t1\tModem\tLine modem\tLine\tC12\n"
              "refused\t11\tWrong\tP\tX\twiring classifies as C06, not C01\n"
              "stored\t19\tThree wires\tT\tX\tnone\n"
              "refused\t30\tBroken\tB\t\tunknown key\n");
    // The blank code shows as an empty last column here, while the import's report writes none for
    // the same device.
    EXPECT_EQ(run({"list"}).out, "1\tModem\tLine modem\tLine\tC12\n2\tThree wires\tT\tX\t\n");
}

// Without an expect line a device is stored with the code its wiring
// classifies as, which the report gives; with one, the two must agree.
TEST_F(cli_changes_test, import_classifies_a_device_without_an_expect_line) {
    // The %s is a mark that three_wired searches for and replaces; no printf function sees this
    // text.
    const std::string three_wires = "company: T\nproduct: T\nport: X\ntype: T\n%spin 2: TD F\npin 3: RD T\npin 7: SG N\n";
    const auto three_wired = [&](const std::string& expect) {
        std::string text = three_wires;
        // Two characters, the mark itself, give way to the expect line. An empty argument leaves a
        // device with no expect line at all.
        return text.replace(text.find("%s"), 2, expect);
    };
    std::string modem = modem_text;
    // Twelve characters are the whole line with its line break. Erasing fewer would leave an empty
    // line within the device.
    modem.erase(modem.find("expect: C12\n"), 12);
    // The last case shows the limit of --uncoded: it lets a device in without a code, but not one
    // whose text names a code that its wiring doesn't have.
    const struct {
        const char* what;
        std::string text;
        std::vector<std::string> options;
        int status;
        const char* report;
    } cases[] = {
        {"a modem", modem, {}, cli_done, "stored\t1\tModem\tLine modem\tLine\tC12\n"},
        {"no code fits", three_wired(""), {}, cli_refused,
         "refused\t1\tT\tT\tX\tno pin configuration code fits its wiring\n"},
        {"no code fits, stored without one", three_wired(""), {"--uncoded"}, cli_done,
         "stored\t1\tT\tT\tX\tnone\n"},
        {"no code fits the one expected", three_wired("expect: P01\n"), {"--uncoded"}, cli_refused,
         "refused\t1\tT\tT\tX\tno pin configuration code fits its wiring (expect says P01)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptied for each case, since a device stored by the case before would be skipped, or add
        // to the size checked below.
        write_file("database.dat", "");
        write_file("in.txt", c.text);
        std::vector<std::string> arguments = {"import"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        arguments.push_back("in.txt");
        const run_result imported = run(arguments);
        EXPECT_EQ(imported.status, c.status) << imported.err;
        EXPECT_EQ(imported.out, c.report);
        // One record when the import succeeds, none when it is refused.
        EXPECT_EQ(read_file("database.dat").size(), c.status == cli_done ? record_size : 0);
    }
}

// A device of the given company and product with the modem's wiring.
std::string modem_named(const std::string& company, const std::string& product,
                        const std::string& note = "") {
    return "company: " + company + "\nproduct: " + product +
           "\nport: Line\ntype: M\nexpect: C12\npin 2: TD T\npin 3: RD F\npin 7: SG N\npin 20: DTR T\n" +
           (note.empty() ? "" : "note1: " + note + "\n") + "\n";
}

TEST_F(cli_changes_test, import_merges_into_the_stored_order) {
    // Keys differing only in case are equal here: C is skipped after c, and b replaces B. In the
    // last case C is compared from the end of D, B and goes after B, A passes all the records to
    // the front, and E stays at the end, giving A, D, B, C, E.
    struct case_t {
        const char* what;
        std::vector<std::string> stored;  // company product note, in file order
        std::string text;
        std::vector<std::string> options;
        std::string report;
        std::string list;  // company and note of each record afterwards
    } cases[] = {
        {"new devices among the stored ones, the same key twice in the text",
         {"B 1 old", "D 1 old"},
         modem_named("E", "1") + modem_named("A", "1") + modem_named("c", "1", "first") +
             modem_named("C", "1", "second"),
         {},
         "stored\t1\tE\t1\tLine\tC12\nstored\t11\tA\t1\tLine\tC12\nstored\t21\tc\t1\tLine\tC12\n"
         "skipped\t32\tC\t1\tLine\tC12\n",
         "A ,B old,c first,D old,E "},
        {"a stored key skipped, or replaced in its place; the last of the text wins",
         {"B 1 old", "B 2 old", "D 1 old"},
         modem_named("b", "2", "first") + modem_named("B", "2", "second") + modem_named("A", "1"),
         {"--replace"},
         "replaced\t1\tb\t2\tLine\tC12\nreplaced\t12\tB\t2\tLine\tC12\nstored\t23\tA\t1\tLine\tC12\n",
         "A ,B old,B second,D old"},
        {"equal keys stored twice: the first is replaced",
         {"B 1 one", "B 1 two"},
         modem_named("B", "1", "new"),
         {"--replace"},
         "replaced\t1\tB\t1\tLine\tC12\n",
         "B new,B two"},
        {"a file out of order: each device placed from the end, as the entry form does",
         {"D 1 old", "B 1 old"},
         modem_named("C", "1") + modem_named("A", "1") + modem_named("E", "1"),
         {},
         "stored\t1\tC\t1\tLine\tC12\nstored\t11\tA\t1\tLine\tC12\nstored\t21\tE\t1\tLine\tC12\n",
         "A ,D old,B old,C ,E "},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<device_record> records;
        for (const std::string& stored : c.stored) {
            // Split at the first and the last blank: "B 1 old" has them at 1 and 3, so the company
            // is B, the product the one character between them, and the note old.
            const std::size_t blank = stored.find(' '), last = stored.rfind(' ');
            device_record record = testing::make_record(stored.substr(0, blank),
                                                        stored.substr(blank + 1, last - blank - 1), "Line");
            testing::set_field(record.note1, stored.substr(last + 1));
            records.push_back(record);
        }
        // Written in the order listed, even where that isn't the sorted order, as the last case
        // needs.
        testing::write_database(records);
        write_file("in.txt", c.text);
        std::vector<std::string> arguments = {"import"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        arguments.push_back("in.txt");
        const run_result imported = run(arguments);
        EXPECT_EQ(imported.status, cli_done) << imported.err;
        EXPECT_EQ(imported.out, c.report);
        std::string list;
        for (const device_record& record : testing::read_database()) {
            if (!list.empty()) list += ',';
            // A note of blanks only gives npos from find_last_not_of, and npos + 1 wraps to 0, so
            // the note comes out empty. That is why a device without one is listed as "A " with
            // nothing after the blank.
            list += std::string(record.company, strnlen(record.company, 1)) + ' ' +
                    std::string(record.note1, std::string(record.note1, 50).find_last_not_of(' ') + 1);
        }
        EXPECT_EQ(list, c.list);
    }
}

// Into no records, a key the text gives twice: the first is stored, the
// second skipped, or with --replace put in its place; where there is no
// database as where it is empty.
TEST_F(cli_changes_test, import_into_no_records_chooses_among_a_key_given_twice) {
    write_file("in.txt", modem_named("B", "1", "first") + modem_named("b", "1", "second") + modem_named("A", "1"));
    // The expected report and list depend on replace alone; empty decides only whether a backup is
    // left at the end.
    const struct {
        bool empty;  // an empty database.dat, else none
        bool replace;
        const char* report;
        const char* list;  // company and note of each record afterwards
    } cases[] = {
        {false, false, "stored\t1\tB\t1\tLine\tC12\nskipped\t12\tb\t1\tLine\tC12\nstored\t23\tA\t1\tLine\tC12\n",
         "A ,B first"},
        {false, true, "stored\t1\tB\t1\tLine\tC12\nreplaced\t12\tb\t1\tLine\tC12\nstored\t23\tA\t1\tLine\tC12\n",
         "A ,b second"},
        {true, false, "stored\t1\tB\t1\tLine\tC12\nskipped\t12\tb\t1\tLine\tC12\nstored\t23\tA\t1\tLine\tC12\n",
         "A ,B first"},
        {true, true, "stored\t1\tB\t1\tLine\tC12\nreplaced\t12\tb\t1\tLine\tC12\nstored\t23\tA\t1\tLine\tC12\n",
         "A ,b second"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.empty ? "empty" : "missing") + (c.replace ? ", --replace" : ""));
        // Both files go, since a backup left by an earlier case would make the check on
        // database.bak pass or fail wrongly. Removing a file that isn't there is no error.
        std::filesystem::remove("database.dat");
        std::filesystem::remove("database.bak");
        if (c.empty) write_file("database.dat", "");
        const run_result imported =
            run(c.replace ? std::vector<std::string>{"import", "--replace", "in.txt"}
                          : std::vector<std::string>{"import", "in.txt"});
        EXPECT_EQ(imported.status, cli_done) << imported.err;
        EXPECT_EQ(imported.out, c.report);
        std::string list;
        for (const device_record& record : testing::read_database()) {
            if (!list.empty()) list += ',';
            // The company's letter shows its case, so the list tells whether the record is the B
            // of the first device or the b of the second.
            list += std::string(record.company, 1) + ' ' +
                    std::string(record.note1, std::string(record.note1, 50).find_last_not_of(' ') + 1);
        }
        EXPECT_EQ(list, c.list);
        // Only a file that was there before can be kept as a backup; a database made from nothing
        // leaves none.
        EXPECT_EQ(std::filesystem::exists("database.bak"), c.empty);
    }
}

TEST_F(cli_changes_test, import_creates_a_database_that_does_not_exist) {
    write_file("in.txt", std::string(modem_text) + "\n" + refused_text);
    EXPECT_EQ(run({"import", "in.txt"}).status, cli_refused);
    // A refused import must leave the database missing, not create an empty one.
    EXPECT_FALSE(std::filesystem::exists("database.dat"));

    write_file("in.txt", modem_text);
    const run_result created = run({"import", "in.txt"});
    EXPECT_EQ(created.status, cli_done) << created.err;
    EXPECT_EQ(created.out, "stored\t1\tModem\tLine modem\tLine\tC12\n");
    EXPECT_EQ(read_file("database.dat").size(), record_size);
    EXPECT_FALSE(std::filesystem::exists("database.bak"));
    EXPECT_EQ(std::filesystem::status("database.dat").permissions() & std::filesystem::perms::owner_read,
              std::filesystem::perms::owner_read);

    // A new database gets 0666 less the user's mask, whatever the mask.
    for (const mode_t mask : {mode_t{022}, mode_t{027}, mode_t{077}}) {
        // Removed so that every run creates the file anew; otherwise the permissions of the file
        // from the run before could be what is measured.
        std::filesystem::remove("database.dat");
        // The umask belongs to the whole process, so the old one is put back straight after the
        // run, before any check.
        const mode_t before = ::umask(mask);
        const run_result made = run({"import", "in.txt"});
        ::umask(before);
        EXPECT_EQ(made.status, cli_done) << made.err;
        // Mask 027, for example, takes write from the group and everything from others: 0666
        // becomes 0640.
        EXPECT_EQ(std::filesystem::status("database.dat").permissions(),
                  std::filesystem::perms(0666 & ~mask)) << "umask " << mask;
    }

    // A folder that is not there: nothing is made.
    const run_result failed = run({"import", "--database", "nowhere/database.dat", "in.txt"});
    EXPECT_EQ(failed.status, cli_change_failed);
    EXPECT_EQ(failed.err,
              "harnex-cli: nowhere/database.dat: cannot be created (No such file or directory); "
              "nothing was changed\n");
    // Counting entries also shows that no folder named nowhere and no temporary file was left
    // behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 2);  // in.txt, database.dat
}

// A text of some megabytes is read in parts at once: the lines reported,
// the refusals and the stored order are those of the whole text.
TEST_F(cli_changes_test, import_of_a_large_text_reports_every_line_as_read) {
    // The modem's text after its first line: eight lines, to which each device adds a company line
    // of its own.
    const std::string rest_of_modem = std::string(modem_text).substr(std::string(modem_text).find('\n') + 1);
    std::string text = "\xEF\xBB\xBF# devices, last first\n\n";
    std::string refusals, report;
    int line = 3;
    constexpr int devices = 30000;
    // Counts down, so the text runs opposite to the stored order and the import has to sort it,
    // while the report keeps the order of the text.
    for (int i = devices - 1; i >= 0; --i) {
        char company[16];
        // Five digits with leading zeros make the order of the bytes the order of the numbers,
        // which the sorting check at the end relies on.
        std::snprintf(company, sizeof company, "M%05d", i);
        text += "company: " + std::string(company) + "\n" + rest_of_modem;
        // Refuses the multiples of 997 from 0 to 29910, 31 devices spread over the whole text, so
        // that refusals fall into different parts when it is split.
        const bool refused = i % 997 == 0;
        if (refused) {
            text += "colour: red\n";
            // The company is on the device's first line and eight more follow, so the added key is
            // at line + 9.
            const std::string refusal = "refused\t" + std::to_string(line + 9) + "\t" + company +
                                        "\tLine modem\tLine\tunknown key\n";
            refusals += refusal;
            report += refusal;
        } else {
            report += "stored\t" + std::to_string(line) + "\t" + company + "\tLine modem\tLine\tC12\n";
        }
        // Devices are parted by an empty line or by one of blanks and a tab, in turn; both must
        // end a device.
        text += i % 2 == 0 ? "\n" : "  \t\n";
        // Nine lines and the separator make 10; a refused device has one line more.
        line += refused ? 11 : 10;
    }
    write_file("in.txt", testing::crlf(text));
    // However many parts it is read in, and with no thread to read them on.
    const struct {
        const char* what;
        const char* parts;  // HARNEX_IMPORT_PARTS, unless null
        bool threads_refused;
    } ways[] = {
        {"a part for each core", nullptr, false},
        {"one part", "1", false},
        {"three parts", "3", false},
        {"eight parts, no thread to be had", "8", true},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.what);
        // Left unset for the first way, so that the import chooses the number of parts itself.
        if (way.parts != nullptr) ::setenv("HARNEX_IMPORT_PARTS", way.parts, 1);
        test_seams::threads_refused = way.threads_refused;
        write_file("database.dat", "");
        // First without --keep-going: the refusals must come out in the order of the text
        // whichever part met them, and nothing may be stored.
        const run_result refused = run({"import", "in.txt"});
        EXPECT_EQ(refused.status, cli_refused);
        EXPECT_EQ(refused.out, refusals);
        EXPECT_EQ(read_file("database.dat"), "");

        const run_result imported = run({"import", "--keep-going", "in.txt"});
        // Cleared before the checks, because a failing ASSERT leaves the test at once and would
        // leave the flag set for the tests that follow.
        test_seams::threads_refused = false;
        ::unsetenv("HARNEX_IMPORT_PARTS");
        EXPECT_EQ(imported.status, cli_refused) << imported.err;
        EXPECT_EQ(imported.out, report);
        const std::vector<device_record> stored = testing::read_database();
        // The 31 refused devices are missing. Device 0 is one of them, so the first record is
        // M00001; 29999 is no multiple of 997 and remains the last.
        ASSERT_EQ(stored.size(), static_cast<std::size_t>(devices - 31));
        EXPECT_EQ(std::string(stored.front().company, 6), "M00001");
        EXPECT_EQ(std::string(stored.back().company, 6), "M29999");
        // Six bytes are the whole of a name such as M00001, so the padding of the field plays no
        // part.
        EXPECT_TRUE(std::is_sorted(stored.begin(), stored.end(), [](const device_record& a, const device_record& b) {
            return std::memcmp(a.company, b.company, 6) < 0;
        }));
    }
}

// A text that changes between its counting and its reading stores nothing,
// into no records as into some: the count no longer holds.
TEST_F(cli_changes_test, an_import_text_changed_while_it_was_read_changes_nothing) {
    const std::string rest_of_modem = std::string(modem_text).substr(std::string(modem_text).find('\n') + 1);
    std::string text;
    for (int i = 0; i < 10000; ++i) {
        char company[16];
        std::snprintf(company, sizeof company, "M%05d", i);
        text += "company: " + std::string(company) + "\n" + rest_of_modem + "\n";
    }
    // Needed as raw bytes, so that the same write and the same comparison serve both starting
    // states.
    const std::string stored = testing::bytes_of({testing::make_record("A")});
    for (const std::string& before : {std::string(), stored}) {
        SCOPED_TRACE(before.empty() ? "empty" : "one record");
        write_file("in.txt", text);
        write_file("database.dat", before);
        // Half of the file is a whole number of devices: each takes 118 bytes, so 590,000 bytes
        // hold exactly 5,000. What is left is still a proper text, and the change shows only in
        // the count.
        test_seams::after_import_counted = [&] { std::filesystem::resize_file("in.txt", text.size() / 2); };
        const run_result imported = run({"import", "in.txt"});
        // Taken away before the next import. The function refers to this test's text, which is
        // gone once the test ends.
        test_seams::after_import_counted = nullptr;
        EXPECT_EQ(imported.status, cli_usage_error);
        EXPECT_EQ(imported.err, "harnex-cli: in.txt: changed while it was read\n");
        EXPECT_EQ(imported.out, "");
        EXPECT_EQ(read_file("database.dat"), before);
        // Neither a backup nor a half-written new file may remain.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 2);  // in.txt, database.dat
    }
}

// A text in rising order, read in parts, into no records: the records go to
// the new file as they are read. The file, the report, the backup, the
// permissions and the folder are those of any change.
TEST_F(cli_changes_test, import_of_rising_devices_into_no_records_is_an_ordinary_change) {
    const std::string rest_of_modem = std::string(modem_text).substr(std::string(modem_text).find('\n') + 1);
    std::string text, report;
    constexpr int devices = 10000;
    for (int i = 0; i < devices; ++i) {
        char company[16];
        std::snprintf(company, sizeof company, "M%05d", i);
        report += "stored\t" + std::to_string(i * 10 + 1) + "\t" + company + "\tLine modem\tLine\tC12\n";
        text += "company: " + std::string(company) + "\n" + rest_of_modem + "\n";
    }
    write_file("in.txt", text);
    // At 118 bytes a device the text has 1,180,000 bytes, just over 1,048,576. The check fails if
    // a shorter sample text or fewer devices would bring it below that size.
    ASSERT_GT(text.size(), std::size_t{1} << 20);  // read in parts
    // The files counted are in.txt and the database, a backup where a file was there before, and
    // the link itself in the linked case: 2, 3 or 4.
    const struct {
        const char* what;
        const char* database;  // created empty first, unless null
        const char* link;      // a symbolic link to it, which the import names
        std::size_t files;     // in the folder afterwards
        bool threads_refused;  // no thread to read or write on
    } cases[] = {
        {"missing", nullptr, nullptr, 2, false},
        {"empty", "database.dat", nullptr, 3, false},
        {"empty, through a link", "real.dat", "database.dat", 4, false},
        {"missing, no thread to be had", nullptr, nullptr, 2, true},
        {"empty, no thread to be had", "database.dat", nullptr, 3, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test_seams::threads_refused = c.threads_refused;
        // Removing database.dat removes the link and not the file it points to, so real.dat is
        // named as well.
        for (const char* name : {"database.dat", "database.bak", "real.dat", "real.bak"}) std::filesystem::remove(name);
        if (c.database != nullptr) {
            write_file(c.database, "");
            // Differs from the 0644 that a new file gets under the common umask of 022, so it
            // shows that the replacement took over the old file's permissions.
            std::filesystem::permissions(c.database, std::filesystem::perms(0640));
        }
        if (c.link != nullptr) std::filesystem::create_symlink(c.database, c.link);
        const run_result imported = run({"import", "in.txt"});
        test_seams::threads_refused = false;
        EXPECT_EQ(imported.status, cli_done) << imported.err;
        EXPECT_EQ(imported.out, report);
        const std::vector<device_record> stored = testing::read_database();
        ASSERT_EQ(stored.size(), static_cast<std::size_t>(devices));
        for (int i : {0, 1, 2999, devices - 1}) {
            char company[16];
            std::snprintf(company, sizeof company, "M%05d", i);
            EXPECT_EQ(std::string(stored[static_cast<std::size_t>(i)].company, 6), company);
        }
        if (c.database != nullptr) {
            // The backup stands beside the real file and takes its name from it, not from the
            // link.
            const std::string backup = c.link != nullptr ? "real.bak" : "database.bak";
            EXPECT_EQ(read_file(backup), "");
            EXPECT_EQ(std::filesystem::status(c.database).permissions(), std::filesystem::perms(0640));
        }
        EXPECT_EQ(static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator("."), {})), c.files);
    }
}

TEST_F(cli_changes_test, delete_removes_one_record_and_keeps_the_old_file) {
    // Three records, so that the deleted one has a neighbour on each side and both must stay as
    // they were.
    testing::write_database({testing::make_record("A"), testing::make_record("B"),
                             testing::make_record("C")});
    const std::string before = read_file("database.dat");
    const run_result deleted = run({"delete", "2"});
    EXPECT_EQ(deleted.status, cli_done) << deleted.err;
    // The record was made with a company alone, so the columns for product and port are empty.
    EXPECT_EQ(deleted.out, "deleted\t2\tB\t\t\n");
    EXPECT_EQ(read_file("database.bak"), before);
    // The expected file is the old one with the bytes from record_size to 2 * record_size cut out:
    // records A and C, unchanged.
    EXPECT_EQ(read_file("database.dat"), before.substr(0, record_size) + before.substr(2 * record_size));
}

TEST_F(cli_changes_test, delete_takes_a_text_found_in_one_device) {
    const std::vector<device_record> records = {testing::make_record("Acme", "Modem 2400", "Line"),
                                                testing::make_record("Acme", "Modem 9600", "Line"),
                                                testing::make_record("Bolt", "Printer", "Serial")};
    // The column left also tells the two outcomes apart: 2 means that a record was deleted, 3 that
    // the command was refused, and the checks below choose by it.
    const struct {
        const char* what;
        const char* text;
        int status;
        const char* out;
        const char* err;
        std::size_t left;  // records afterwards
    } cases[] = {
        {"one match, any case", "printer", cli_done, "deleted\t3\tBolt\tPrinter\tSerial\n", "", 2},
        {"digits inside a text", "Modem 24", cli_done, "deleted\t1\tAcme\tModem 2400\tLine\n", "", 2},
        {"several matches, listed", "acme", cli_usage_error, "",
         "harnex-cli: \"acme\" matches 2 devices:\n1\tAcme\tModem 2400\tLine\tC04\n2\tAcme\tModem 9600\tLine\tC04\n",
         3},
        {"no match", "Plotter", cli_usage_error, "", "harnex-cli: no device matches \"Plotter\"\n", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The deletion before this case may have left a backup, which would upset the check that a
        // refusal makes none.
        std::filesystem::remove("database.bak");
        testing::write_database(records);
        const std::string before = read_file("database.dat");
        const run_result deleted = run({"delete", c.text});
        EXPECT_EQ(deleted.status, c.status);
        EXPECT_EQ(deleted.out, c.out);
        EXPECT_EQ(deleted.err, c.err);
        EXPECT_EQ(testing::read_database().size(), c.left);
        // A change keeps the file as it was; a refusal makes no backup.
        EXPECT_EQ(std::filesystem::exists("database.bak"), c.left == 2);
        if (c.left == 3) {
            EXPECT_EQ(read_file("database.dat"), before);
        }
    }
}

// A database of owner 54001 and group 54200, changed by user 54002: a
// member of the group keeps the file in it silently; one who is not makes
// the change and is told the group the file has now.
TEST_F(cli_changes_test, a_shared_database_keeps_its_group_or_says_which_it_has_now) {
    // Giving a file to another owner and acting as another user both need root, so the test is
    // skipped for everyone else.
    if (::geteuid() != 0) GTEST_SKIP() << "only root can act as the two users of a shared database";
    const struct {
        // The group that the acting user belongs to besides its own, or -1 for none.
        int member_of;
        gid_t group_after;
        const char* err;
    } cases[] = {
        {54200, 54200, ""},
        {-1, 0, "harnex-cli: database.dat now belongs to group root: its group could not be kept.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.member_of);
        testing::write_database({testing::make_record("A"), testing::make_record("B")});
        ASSERT_EQ(::chown("database.dat", 54001, 54200), 0);
        // Open to all, so that user 54002 may read and write a file it doesn't own. The folder is
        // opened too, since replacing the file means making and renaming files there.
        ASSERT_EQ(::chmod("database.dat", 0666), 0);
        ASSERT_EQ(::chmod(".", 0777), 0);
        // The user is changed in a child process, so that this one stays root and can set up the
        // next case.
        const testing::child_result child = testing::run_in_child([&] {
            // This text matches no expected output, so a failed change of user fails the case
            // instead of passing unnoticed.
            if (!testing::become_user(54002, 0, c.member_of)) return std::string("not changed");
            const run_result deleted = run({"delete", "1"});
            return std::to_string(deleted.status) + "|" + deleted.err;
        });
        EXPECT_EQ(child.output, std::to_string(cli_done) + "|" + c.err);
        struct stat changed {};
        ASSERT_EQ(::stat("database.dat", &changed), 0);
        // The owner is now the user who made the change, because the database is a new file put in
        // the old one's place. That is also why its group has to be set again.
        EXPECT_EQ(changed.st_uid, 54002u);
        EXPECT_EQ(changed.st_gid, c.group_after);
        EXPECT_EQ(testing::read_database().size(), 1u);
        ASSERT_EQ(::chmod(".", 0700), 0);
    }
}

TEST_F(cli_changes_test, bad_arguments_change_nothing) {
    // A single record, so that 1 is the only valid number, and both 0 and 2 lie just outside.
    testing::write_database({testing::make_record("A")});
    const std::string before = read_file("database.dat");
    // An argument that isn't a number as a whole, such as 1x, is searched for as text, so its
    // message speaks of a match and not of a number.
    const struct {
        std::vector<std::string> arguments;
        const char* message;
    } cases[] = {
        {{"delete", "2"}, "harnex-cli: no device number 2 (the database has 1)\n"},
        {{"delete"}, "harnex-cli: delete needs one device, a record number or a text\n"},
        // A text would find "Mini-DIN-8"; digits after a dash are a mistyped number.
        {{"delete", "-8"}, "harnex-cli: delete takes a record number from 1, not \"-8\"\n"},
        {{"delete", "0"}, "harnex-cli: no device number 0 (the database has 1)\n"},
        {{"delete", "1x"}, "harnex-cli: no device matches \"1x\"\n"},
        {{"import", "missing.txt"}, "harnex-cli: missing.txt: No such file or directory\n"},
        {{"export", "extra"}, "harnex-cli: export takes no devices\n"},
    };
    for (const auto& c : cases) {
        const run_result result = run(c.arguments);
        EXPECT_EQ(result.status, cli_usage_error) << c.message;
        // Compares only as many characters as the message has, so further text after it doesn't
        // fail the case.
        EXPECT_EQ(result.err.substr(0, std::string(c.message).size()), c.message);
        // Checked after each command, not once at the end, so a failure points at the command that
        // changed the file.
        EXPECT_EQ(read_file("database.dat"), before);
    }
}

}  // namespace
}  // namespace harnex
