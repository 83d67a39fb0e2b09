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

}  // namespace harnex::testing
