// harnex-cli on files that are not what they should be, and on output that
// cannot be written: one line on standard error and status 2, nothing
// touched, no hang.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>

#include "cli/cli.h"
#include "support/cli_run.h"
#include "support/record_fixture.h"
#include "support/test_support.h"

namespace harnex {
namespace {

using testing::read_file;
using testing::write_file;

using run_result = testing::cli_result;
// Lets the tests call the helper by a short name. It takes the argument words without the
// program's name and returns status, out and err, whereas run_program below starts the built
// binary.
constexpr auto run = testing::run_harnex_cli;

// A text without a newline comes back whole, because find then gives npos and substr takes
// everything up to the end.
std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

// The company line comes first and is exactly 15 characters long with its newline (9 for "company:
// ", 5 for "Modem", 1 for the end). The import test with 40 records cuts those 15 characters off
// to put its own company there, so a change to this line must be carried over to that number.
constexpr const char* modem_text =
    "company: Modem\nproduct: Line modem\nport: Line\ntype: M\nexpect: C12\n"
    "pin 2: TD T\npin 3: RD F\npin 7: SG N\npin 20: DTR T\n";

class cli_files_test : public testing::console_test {};

// What a name may stand for, made in the test's own folder.
struct file_kind {
    const char* name;
    // Runs with nothing named "special" in the folder, since the tests remove it first. A
    // non-empty result makes a test print the reason and pass over this kind instead of failing.
    std::function<std::string()> make;  // empty, or why the kind cannot be made here
    // Compared to the letter, so the words must match what the program prints after the file's
    // name.
    const char* message;                // after "harnex-cli: special: "; empty when it reads
};

// Names the records A, B, C and so on, then appends the extra bytes as spaces. Two records and one
// extra byte give 2 * 372 + 1 = 745 bytes, the length that the truncated kind's message quotes.
// The empty return value tells the caller that the kind was made.
std::string make_database(std::size_t records, std::size_t extra = 0) {
    std::vector<device_record> list;
    for (std::size_t i = 0; i < records; ++i) list.push_back(testing::make_record(std::string(1, 'A' + i)));
    write_file("special", testing::bytes_of(list) + std::string(extra, ' '));
    return {};
}

// The tests pick out "regular", "symbolic link", "truncated" and "missing" by these names, so
// renaming an entry here changes which checks it gets.
const file_kind kinds[] = {
    {"regular", [] { return make_database(2); }, ""},
    {"symbolic link",
     [] {
         // The database is first written under its usual name and then moved, so that the link
         // ends up with the name the commands are given and the data sits behind it.
         make_database(2);
         std::filesystem::rename("special", "target");
         std::filesystem::create_symlink("target", "special");
         return std::string();
     },
     ""},
    {"folder", [] { std::filesystem::create_directory("special"); return std::string(); },
     "a folder, not a file"},
    {"FIFO",
     [] { return mkfifo("special", 0600) == 0 ? std::string() : std::string("mkfifo failed"); },
     "a FIFO, not a file"},
    {"character device",
     [] {
         // The null device's numbers, in this folder only.
         if (geteuid() != 0) return std::string("making a device node needs root");
         // Root alone may not be enough, for instance in a container without the right to make
         // devices, so a refusal here is a reason to skip and not a failure.
         return mknod("special", S_IFCHR | 0600, makedev(1, 3)) == 0 ? std::string()
                                                                     : std::string("mknod refused");
     },
     "a device, not a file"},
    {"truncated", [] { return make_database(2, 1); },
     "damaged: 745 bytes is not a whole number of 372-byte records"},
    {"missing", [] { return std::string(); }, "No such file or directory"},
};

// Runs each command against each kind of file. Kinds with an empty message must read without
// complaint; the others must give their one line, leave the name as it was and make no backup.
TEST_F(cli_files_test, special_files_as_the_database_give_one_line_and_status_2) {
    write_file("in.txt", modem_text);
    const std::vector<std::vector<std::string>> commands = {
        {"list", "--database", "special"},
        {"export", "--database", "special"},
        {"cable", "--database", "special", "1", "2"},
        {"cable", "--database", "special", "A", "B"},
        {"delete", "--database", "special", "1"},
        {"import", "--database", "special", "in.txt"},
    };
    for (const file_kind& kind : kinds) {
        for (const std::vector<std::string>& command : commands) {
            SCOPED_TRACE(std::string(kind.name) + ": " + command[0] + " " + command.back());
            // The kind is made afresh for each command, because delete and import change the
            // database they are given. Removing a link leaves its target, so "target" goes
            // separately, and a backup left by an earlier command would spoil the check for
            // "special.bak" below.
            std::filesystem::remove_all("special");
            std::filesystem::remove_all("target");
            std::filesystem::remove_all("special.bak");
            if (const std::string why = kind.make(); !why.empty()) {
                std::cout << "skipped " << kind.name << ": " << why << '\n';
                // Leaves the loop over the commands only; the next kind is still tried. GTEST_SKIP
                // would end the whole test here.
                break;
            }
            // symlink_status neither opens the file nor follows a link, so it cannot hang on a
            // FIFO. For the missing kind it gives not_found, and the comparison below then also
            // proves that the command created nothing.
            const auto type_before = std::filesystem::symlink_status("special").type();
            const run_result result = run(command);
            // An import may start a new database, so a missing file is no error for it, while the
            // other commands have nothing to read.
            const bool creates = command[0] == "import" && std::string(kind.name) == "missing";
            if (*kind.message == '\0' || creates) {
                // Asks for anything but status 2, since what the command makes of the two records,
                // such as whether they can be cabled, is not the point here.
                EXPECT_NE(result.status, cli_usage_error) << result.err;
                EXPECT_EQ(result.err, "");
                continue;
            }
            EXPECT_EQ(result.status, cli_usage_error);
            EXPECT_EQ(result.out, "");
            EXPECT_EQ(result.err, std::string("harnex-cli: special: ") + kind.message + "\n");
            EXPECT_EQ(std::filesystem::symlink_status("special").type(), type_before);
            EXPECT_FALSE(std::filesystem::exists("special.bak"));
        }
    }
}

// Here the special file is the text to import and database.dat is sound, so a refusal must leave
// the database's bytes exactly as they were.
TEST_F(cli_files_test, special_files_as_the_import_text_give_one_line_and_status_2) {
    testing::write_database({testing::make_record("A")});
    const std::string before = read_file("database.dat");
    for (const file_kind& kind : kinds) {
        const std::string name = kind.name;
        // These three open as ordinary files, so they would be read as text and not refused for
        // what they are. As the link is never made here, there is no "target" to remove either.
        if (name == "regular" || name == "symbolic link" || name == "truncated") continue;
        SCOPED_TRACE(name);
        std::filesystem::remove_all("special");
        if (const std::string why = kind.make(); !why.empty()) {
            std::cout << "skipped " << name << ": " << why << '\n';
            continue;
        }
        const run_result result = run({"import", "special"});
        EXPECT_EQ(result.status, cli_usage_error);
        EXPECT_EQ(result.err, std::string("harnex-cli: special: ") + kind.message + "\n");
        EXPECT_EQ(read_file("database.dat"), before);
    }
    // An empty text stores nothing and says nothing.
    write_file("empty.txt", "");
    // No records to add counts as success, and the database is not altered.
    const run_result empty = run({"import", "empty.txt"});
    EXPECT_EQ(empty.status, cli_done);
    EXPECT_EQ(empty.out, "");
    EXPECT_EQ(read_file("database.dat"), before);
}

// The real program in a child, its output into a file (or a pipe whose
// reader is gone), under a file size limit when one is given, with the
// default action of its signal, as a shell's ulimit -f leaves it; its
// standard error through a pipe, which the limit does not cut.
struct program_result {
    // Also -1, with signal 0, when the pipes could not be made and no program ran; the tests'
    // checks then fail and do not pass by accident.
    int status = -1;  // the exit status, or -1 when a signal ended it
    int signal = 0;
    std::string err;
};

// A null output stands for the pipe without a reader. A negative size_limit means no limit, so
// that 0 can be a real one, under which not a single byte may be written to a file.
program_result run_program(const std::vector<std::string>& arguments, const char* output,
                           long size_limit = -1) {
    const std::string program = std::string(HARNEX_BINARY_DIR) + "/harnex-cli";
    int pipe_ends[2] = {-1, -1};
    int err_ends[2] = {-1, -1};
    if ((output == nullptr && pipe(pipe_ends) != 0) || pipe(err_ends) != 0) return {};
    const pid_t child = fork();
    if (child == 0) {
        // Set in the child, so that the test process keeps its own limit; both the limit and the
        // default signal action last through execv. By default SIGXFSZ ends a process, so when a
        // test expects status 2 the program itself has to deal with the signal.
        if (size_limit >= 0) {
            const rlimit limit{static_cast<rlim_t>(size_limit), static_cast<rlim_t>(size_limit)};
            setrlimit(RLIMIT_FSIZE, &limit);
            signal(SIGXFSZ, SIG_DFL);
        }
        // An ignored signal stays ignored through execv. If the test runner ignores SIGPIPE, the
        // program would get a write error instead of being ended by the signal.
        signal(SIGPIPE, SIG_DFL);
        int out = -1;
        if (output == nullptr) {
            // The child's copy of the read end counts as a reader too. While it is open a write
            // would succeed and no SIGPIPE would come.
            close(pipe_ends[0]);
            out = pipe_ends[1];
        } else {
            // Only written to: a device such as /dev/full is neither made
            // nor truncated.
            const bool device = std::string(output).starts_with("/dev/");
            out = open(output, device ? O_WRONLY : O_WRONLY | O_CREAT | O_TRUNC, 0644);
        }
        close(err_ends[0]);
        // A status of 127 means that the output could not be opened or, below, that the program
        // could not be started; no test expects it. _exit skips the exit handlers and the buffered
        // output that the child copied from the test process.
        if (out < 0) _exit(127);
        dup2(out, 1);
        dup2(err_ends[1], 2);
        std::vector<char*> argv = {const_cast<char*>(program.c_str())};
        for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        // execv finds the end of the arguments by this null pointer.
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    // The parent drops both ends, the read end so that no reader is left and the write end because
    // it has no use for it.
    if (output == nullptr) {
        close(pipe_ends[0]);
        close(pipe_ends[1]);
    }
    // The loop below ends when the last write end is closed. If the parent kept this one, read
    // would wait for ever after the child had ended.
    close(err_ends[1]);
    program_result result;
    char buffer[4096];
    // The pipe is emptied before waitpid, because a child that fills it would block on its write
    // and never end while the parent waited for it.
    for (ssize_t got; (got = read(err_ends[0], buffer, sizeof buffer)) > 0;)
        result.err.append(buffer, static_cast<std::size_t>(got));
    close(err_ends[0]);
    int wait_status = 0;
    waitpid(child, &wait_status, 0);
    if (WIFEXITED(wait_status)) result.status = WEXITSTATUS(wait_status);
    if (WIFSIGNALED(wait_status)) result.signal = WTERMSIG(wait_status);
    return result;
}

// Each limit is smaller than what the command prints, so the write fails at the start or part way
// through. What fitted may stay in out.txt, but no more than the limit.
TEST_F(cli_files_test, output_that_cannot_be_written_gives_status_2) {
    std::filesystem::copy_file(testing::data_path("database.dat"), "database.dat");
    struct case_t {
        std::vector<std::string> arguments;
        long limit;
    } cases[] = {
        {{"export"}, 1000},  // fails in the middle
        {{"list"}, 100},
        {{"cable", "--nets", "1", "2"}, 10},
        {{"cable", "1", "2"}, 100},  // the page
        {{"list"}, 0},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.arguments[0] + " " + std::to_string(c.limit));
        const program_result result = run_program(c.arguments, "out.txt", c.limit);
        EXPECT_EQ(result.status, cli_usage_error);
        EXPECT_EQ(result.err, "harnex-cli: cannot write the output: File too large\n");
        EXPECT_LE(std::filesystem::file_size("out.txt"), static_cast<std::uintmax_t>(c.limit));
    }
    // Within the limit, the same command succeeds.
    EXPECT_EQ(run_program({"cable", "--nets", "1", "2"}, "out.txt", 100000).status, cli_done);

    // A reader that has gone ends the program by SIGPIPE, as it does the
    // usual tools.
    const program_result piped = run_program({"export"}, nullptr);
    EXPECT_EQ(piped.signal, SIGPIPE);
}

TEST_F(cli_files_test, a_full_output_after_a_change_says_the_change_was_stored) {
    struct stat full;
    // Looks first, since the test needs the real device, on which each write fails with "No space
    // left on device". An ordinary file of that name would take the output and prove nothing.
    if (stat("/dev/full", &full) != 0 || !S_ISCHR(full.st_mode))
        GTEST_SKIP() << "no /dev/full character device";
    testing::write_database({testing::make_record("A"), testing::make_record("B")});
    const program_result deleted = run_program({"delete", "1"}, "/dev/full");
    EXPECT_EQ(deleted.status, cli_usage_error);
    EXPECT_EQ(deleted.err,
              "harnex-cli: cannot write the output: No space left on device; the change itself was "
              "stored\n");
    // Two records less the deleted one: the message's claim that the change was stored is checked
    // against the file itself. The import below brings the count back to 2.
    EXPECT_EQ(testing::read_database().size(), 1u);

    write_file("in.txt", modem_text);
    const program_result imported = run_program({"import", "in.txt"}, "/dev/full");
    EXPECT_EQ(imported.status, cli_usage_error);
    EXPECT_NE(imported.err.find("; the change itself was stored\n"), std::string::npos);
    EXPECT_EQ(testing::read_database().size(), 2u);

    // A list changes nothing, so the message must stop after the cause and not speak of a stored
    // change.
    const program_result listed = run_program({"list"}, "/dev/full");
    EXPECT_EQ(listed.status, cli_usage_error);
    EXPECT_EQ(listed.err, "harnex-cli: cannot write the output: No space left on device\n");
}

TEST_F(cli_files_test, a_change_under_a_file_size_limit_names_the_cause_and_changes_nothing) {
    testing::write_database({testing::make_record("A"), testing::make_record("B")});
    write_file("database.bak", "the backup");
    const std::string before = read_file("database.dat");
    write_file("in.txt", modem_text);
    // The limit lets the two old records through (2 * 372 = 744 bytes) but not three (1116), so
    // the failure comes while the new database is written. The limit counts for each file on its
    // own, and out.txt stays empty.
    const program_result imported = run_program({"import", "in.txt"}, "out.txt", 800);
    EXPECT_EQ(imported.status, cli_change_failed);
    EXPECT_EQ(imported.err,
              "harnex-cli: database.dat: the new file cannot be written (File too large); nothing "
              "was changed\n");
    EXPECT_EQ(read_file("database.dat"), before);
    EXPECT_EQ(read_file("database.bak"), "the backup");
    EXPECT_EQ(read_file("out.txt"), "");
}

// Into no records, the records go to the new file as the text is read; a
// write that fails there still fails the import, naming the cause, and
// leaves nothing behind.
TEST_F(cli_files_test, an_import_into_no_records_under_a_file_size_limit_leaves_nothing) {
    std::string text;
    // Makes records M100 to M139. The substr drops the fixture's own company line, and the added
    // newline leaves a blank line between records.
    for (int i = 0; i < 40; ++i) text += "company: M" + std::to_string(100 + i) + "\n" + std::string(modem_text).substr(15) + "\n";
    write_file("in.txt", text);
    const struct {
        bool empty;  // an empty database.dat, else none
        const char* message;
    } cases[] = {
        {true, "harnex-cli: database.dat: the new file cannot be written (File too large); nothing was changed\n"},
        {false, "harnex-cli: database.dat: cannot be created (File too large); nothing was changed\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.empty ? "empty" : "missing");
        // Clears away the empty database that the first case leaves, so that the second really
        // starts without one.
        std::filesystem::remove("database.dat");
        if (c.empty) write_file("database.dat", "");
        // The 40 records would need 40 * 372 = 14880 bytes. At 4000 ten whole records fit and the
        // eleventh does not, so the failure comes after some records have been written.
        const program_result imported = run_program({"import", "in.txt"}, "out.txt", 4000);
        EXPECT_EQ(imported.status, cli_change_failed);
        EXPECT_EQ(imported.err, c.message);
        EXPECT_EQ(read_file("out.txt"), "");
        EXPECT_EQ(std::filesystem::exists("database.dat"), c.empty);
        if (c.empty) {
            EXPECT_EQ(read_file("database.dat"), "");
        }
        // Counts everything in the folder to catch a temporary file left under an unknown name:
        // in.txt and out.txt, and database.dat in the case that began with one.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), c.empty ? 3 : 2);
    }
}

// The project's version, as CMakeLists.txt names it.
std::string project_version() {
    std::ifstream cmake(std::string(HARNEX_SOURCE_DIR) + "/CMakeLists.txt");
    std::stringstream text;
    text << cmake.rdbuf();
    std::smatch found;
    // The match keeps iterators into this string, so it must be a named variable that lives until
    // found[1] has been copied out.
    const std::string all = text.str();
    // A file that is missing or worded differently gives "?", and the version checks then fail
    // with that in their output.
    if (!std::regex_search(all, found, std::regex(R"(project\(harnex VERSION ([0-9.]+))"))) return "?";
    return found[1];
}

TEST_F(cli_files_test, help_and_version_answer_on_standard_output) {
    const std::string all_usage = "usage: harnex-cli [--home DIR] list [--database FILE]";
    const struct {
        std::vector<std::string> arguments;
        std::string first_line;
        // An empty string is found in any output, so for --version this check says nothing; the
        // exact comparison after the loop covers it.
        std::string second_part;  // a line that follows
    } cases[] = {
        {{"--help"}, all_usage, "       harnex-cli --version\n"},
        {{"-h"}, all_usage, "\ncable:\n  Prints the cable between two devices"},
        {{"cable", "--help"},
         "usage: harnex-cli [--home DIR] cable [--database FILE] [--nets | --wireviz] [--de9 "
         "left|right|both] [--left KIND] [--right KIND] FIRST SECOND",
         "\n\nPrints the cable between two devices"},
        {{"import", "-h", "in.txt"},
         "usage: harnex-cli [--home DIR] import [--database FILE] [--replace] [--uncoded] "
         "[--keep-going] TEXTFILE",
         "\n\nAdds the devices"},
        {{"delete", "--help"}, "usage: harnex-cli [--home DIR] delete [--database FILE] DEVICE",
         "\n\nRemoves one device: a record number"},
        {{"--version"}, "harnex-cli " + project_version(), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments[0]);
        const run_result result = run(c.arguments);
        EXPECT_EQ(result.status, cli_done);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(first_line(result.out), c.first_line);
        EXPECT_NE(result.out.find(c.second_part), std::string::npos) << result.out;
    }
    EXPECT_EQ(run({"--version"}).out, "harnex-cli " + project_version() + "\n");
    // A request for help does not rescue an unknown command; the name is refused first.
    const run_result unknown = run({"draw", "--help"});
    EXPECT_EQ(unknown.status, cli_usage_error);
    EXPECT_EQ(first_line(unknown.err), "harnex-cli: unknown command draw");
}

}  // namespace
}  // namespace harnex
