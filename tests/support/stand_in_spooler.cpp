/*
 * Swaps the process's PATH for a folder of generated shell scripts and puts the old value back on
 * destruction. The constructor saves PATH before replacing it, because install later searches the
 * saved value for cat and sleep, which the scripts could not find by name. install_printer and
 * install_hung only compose commands and hand them to install, which writes the script and makes
 * it executable. The destructor restores PATH and leaves the folder where it is.
 */
#include "support/stand_in_spooler.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "support/test_support.h"

namespace harnex::testing {
namespace {

// A program on the PATH given, or just its name when it is not found.
std::string program_on(const std::string& path, const std::string& name) {
    std::istringstream folders(path);
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        const std::filesystem::path candidate = std::filesystem::path(folder) / name;
        // An empty entry, as between the colons of "/bin::/usr/bin", is skipped; joined with the
        // name it would mean the current folder.
        if (!folder.empty() && std::filesystem::exists(candidate)) return candidate.string();
    }
    return name;
}

}  // namespace

// The folder is made absolute so that PATH still leads to it if the current folder changes.
stand_in_spooler::stand_in_spooler()
    : folder_(std::filesystem::absolute("spoolers")),
      saved_path_(getenv("PATH") ? getenv("PATH") : "") {
    std::filesystem::create_directory(folder_);
    setenv("PATH", folder_.c_str(), 1);
}

stand_in_spooler::~stand_in_spooler() { setenv("PATH", saved_path_.c_str(), 1); }

void stand_in_spooler::install(const std::string& name, const std::string& commands) const {
    const std::filesystem::path script = folder_ / name;
    write_file(script.string(), "#!/bin/sh\nCAT='" + program_on(saved_path_, "cat") + "'\nSLEEP='" +
                                    program_on(saved_path_, "sleep") + "'\n" + commands + "\n");
    // A newly written file has no execute permission, and without it the script could not be
    // started by name.
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
}

void stand_in_spooler::remove(const std::string& name) const {
    std::filesystem::remove(folder_ / name);
}

void stand_in_spooler::install_printer(const std::string& name,
                                       const std::filesystem::path& printed) const {
    // cat reads to the end of its input before the reply is printed, so the page is complete in
    // the file by then. For lp the reply is "request id is lp-1".
    install(name, "\"$CAT\" > '" + printed.string() + "'\necho request id is " + name + "-1");
}

void stand_in_spooler::install_hung(const std::string& name, const std::filesystem::path& pids,
                                    bool deaf_to_term) const {
    // The trap comes before the child starts because an ignored signal stays ignored in the
    // processes a shell starts; set later, it would cover the script alone.
    install(name, std::string(deaf_to_term ? "trap '' TERM\n" : "") + "\"$SLEEP\" 300 &\necho $$ $! > '" +
                      pids.string() + "'\n\"$CAT\" >/dev/null\nwait");
}

}  // namespace harnex::testing
