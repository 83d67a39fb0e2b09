// harnex-cli run in the test's process, with what it wrote.
#pragma once

#include <string>
#include <vector>

namespace harnex::testing {

struct cli_result {
    int status;
    std::string out, err;
};

cli_result run_harnex_cli(const std::vector<std::string>& arguments);

// Checks a refusal of bad arguments: status 2, nothing on standard output,
// and the error as the whole of standard error (alone) or as its first
// line, the usage following it.
void expect_bad_arguments(const cli_result& failed, const std::string& error, bool alone);

}  // namespace harnex::testing
