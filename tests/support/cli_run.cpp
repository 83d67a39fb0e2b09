/*
 * Calls the command line in-process with string streams, so tests can check its status and both
 * outputs without spawning a program.
 */
#include "support/cli_run.h"

#include <gtest/gtest.h>

#include <sstream>

#include "cli/cli.h"

namespace harnex::testing {

cli_result run_harnex_cli(const std::vector<std::string>& arguments) {
    std::ostringstream out, err;
    const int status = run_cli(arguments, out, err);
    return {status, out.str(), err.str()};
}

void expect_bad_arguments(const cli_result& failed, const std::string& error, bool alone) {
    EXPECT_EQ(failed.status, 2);
    EXPECT_EQ(failed.out, "");
    // Otherwise further lines may follow the error; with no newline, find returns npos and substr
    // keeps the whole text.
    if (alone)
        EXPECT_EQ(failed.err, error + "\n");
    else
        EXPECT_EQ(failed.err.substr(0, failed.err.find('\n')), error);
}

}  // namespace harnex::testing
