/*
 * Hands run_cli two string streams, then returns its status with the text each stream collected.
 */
#include "support/cli_run.h"

#include <sstream>

#include "cli/cli.h"

namespace harnex::testing {

cli_result run_harnex_cli(const std::vector<std::string>& arguments) {
    std::ostringstream out, err;
    const int status = run_cli(arguments, out, err);
    return {status, out.str(), err.str()};
}

}  // namespace harnex::testing
