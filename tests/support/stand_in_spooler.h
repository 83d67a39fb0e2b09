// Stand-in print spoolers: while one of these lives, PATH holds nothing but
// a folder of shell scripts named lp or lpr, so no test prints for real.
#pragma once

#include <filesystem>
#include <string>

namespace harnex::testing {

class stand_in_spooler {
public:
    // The folder "spoolers" in the current folder, empty, as the whole PATH.
    stand_in_spooler();
    ~stand_in_spooler();
    stand_in_spooler(const stand_in_spooler&) = delete;
    stand_in_spooler& operator=(const stand_in_spooler&) = delete;

    // A script of that name running the shell commands, in which "$CAT" and
    // "$SLEEP" are those programs, found on the PATH that was set before.
    void install(const std::string& name, const std::string& commands) const;
    // Removes it again.
    void remove(const std::string& name) const;

    // A script that keeps what it is sent in this file, says what a
    // spooler says on success and ends with status 0.
    void install_printer(const std::string& name, const std::filesystem::path& printed) const;

    // A script that starts a child, writes its own pid and the child's on
    // one line of this file, reads the page and then waits for the child,
    // which runs for minutes; with deaf_to_term, both ignore SIGTERM.
    void install_hung(const std::string& name, const std::filesystem::path& pids, bool deaf_to_term) const;

private:
    std::filesystem::path folder_;
    std::string saved_path_;
};

}  // namespace harnex::testing
