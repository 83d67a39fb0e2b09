// harnex-cli's export, import and delete: the database as text and back.
#include <gtest/gtest.h>

#include <sstream>

#include "cli/cli.h"
#include "support/record_fixture.h"
#include "support/test_support.h"

namespace harnex {
namespace {

using testing::read_file;
using testing::write_file;

struct run_result {
    int status;
    std::string out, err;
};

run_result run(const std::vector<std::string>& arguments) {
    std::ostringstream out, err;
    const int status = run_cli(arguments, out, err);
    return {status, out.str(), err.str()};
}

class cli_changes_test : public testing::console_test {};

constexpr const char* modem_text =
    "company: Modem\nproduct: Line modem\nport: Line\ntype: M\nexpect: C12\n"
    "pin 2: TD T\npin 3: RD F\npin 7: SG N\npin 20: DTR T\n";

TEST_F(cli_changes_test, export_then_import_into_an_empty_database_gives_the_same_file) {
    const std::string starter = read_file(testing::data_path("database.dat"));
    write_file("starter.dat", starter);
    const run_result exported = run({"export", "--database", "starter.dat"});
    ASSERT_EQ(exported.status, cli_done) << exported.err;
    write_file("devices.txt", exported.out);
    write_file("database.dat", "");
    const run_result imported = run({"import", "devices.txt"});
    EXPECT_EQ(imported.status, cli_done) << imported.err;
    EXPECT_EQ(read_file("database.dat"), starter);
    EXPECT_EQ(read_file("database.bak"), "");
}

TEST_F(cli_changes_test, import_reports_each_device_and_refuses_with_line_numbers) {
    write_file("database.dat", "");
    const std::string text = std::string(modem_text) +
                             "\ncompany: Wrong\nproduct: P\nport: X\ntype: M\nexpect: C01\n"
                             "pin 2: TD T\npin 7: SG N\n"
                             "\ncompany: Three wires\nproduct: T\nport: X\ntype: T\nexpect: none\n"
                             "pin 2: TD F\npin 3: RD T\npin 7: SG N\n"
                             "\ncompany: Broken\nproduct: B\ncolour: red\n";
    write_file("in.txt", text);
    const run_result first = run({"import", "in.txt"});
    EXPECT_EQ(first.status, cli_refused);
    EXPECT_EQ(first.out,
              "stored\tline 1\tModem\tLine modem\tLine\n"
              "refused\tdevice at line 11: wiring classifies as C06, not C01\n"
              "refused\tdevice at line 19: wiring fits no pin configuration code\n"
              "refused\tline 30: unknown key\n");
    EXPECT_EQ(read_file("database.dat").size(), record_size);

    // The same again: the stored device is skipped; --uncoded stores the
    // three-wire terminal with a blank code.
    const run_result second = run({"import", "--uncoded", "in.txt"});
    EXPECT_EQ(second.status, cli_refused);
    EXPECT_NE(second.out.find("skipped\tline 1\tModem\tLine modem\tLine\n"), std::string::npos);
    EXPECT_NE(second.out.find("stored\tline 19\tThree wires\tT\tX\n"), std::string::npos);
    EXPECT_EQ(run({"list"}).out, "1\tModem\tLine modem\tLine\tC12\n2\tThree wires\tT\tX\t\n");
}

TEST_F(cli_changes_test, import_replace_puts_the_new_device_in_place_of_the_stored_one) {
    write_file("database.dat", "");
    write_file("in.txt", modem_text);
    ASSERT_EQ(run({"import", "in.txt"}).status, cli_done);
    write_file("in.txt", std::string(modem_text) + "note1: Replaced\n");
    const run_result replaced = run({"import", "--replace", "in.txt"});
    EXPECT_EQ(replaced.status, cli_done);
    EXPECT_EQ(replaced.out, "replaced\tline 1\tModem\tLine modem\tLine\n");
    const std::string bytes = read_file("database.dat");
    ASSERT_EQ(bytes.size(), record_size);
    EXPECT_EQ(bytes.substr(offsetof(device_record, note1), 8), "Replaced");
}

TEST_F(cli_changes_test, delete_removes_one_record_and_keeps_the_old_file) {
    testing::write_database({testing::make_record("A"), testing::make_record("B"),
                             testing::make_record("C")});
    const std::string before = read_file("database.dat");
    const run_result deleted = run({"delete", "2"});
    EXPECT_EQ(deleted.status, cli_done) << deleted.err;
    EXPECT_EQ(deleted.out, "deleted\t2\tB\t\t\n");
    EXPECT_EQ(read_file("database.bak"), before);
    EXPECT_EQ(read_file("database.dat"), before.substr(0, record_size) + before.substr(2 * record_size));
}

TEST_F(cli_changes_test, bad_arguments_change_nothing) {
    testing::write_database({testing::make_record("A")});
    const std::string before = read_file("database.dat");
    const struct {
        std::vector<std::string> arguments;
        const char* message;
    } cases[] = {
        {{"delete", "2"}, "harnex-cli: no device number 2 (the database has 1)\n"},
        {{"delete"}, "harnex-cli: delete needs one record number\n"},
        {{"import", "missing.txt"}, "harnex-cli: missing.txt: No such file or directory\n"},
        {{"import", "--database", "none.dat", "in.txt"},
         "harnex-cli: none.dat: No such file or directory\n"},
        {{"export", "extra"}, "harnex-cli: export takes no devices\n"},
    };
    for (const auto& c : cases) {
        const run_result result = run(c.arguments);
        EXPECT_EQ(result.status, cli_usage_error) << c.message;
        EXPECT_EQ(result.err.substr(0, std::string(c.message).size()), c.message);
        EXPECT_EQ(read_file("database.dat"), before);
    }
}

}  // namespace
}  // namespace harnex
