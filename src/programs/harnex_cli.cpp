// harnex-cli: the command-line companion of Harnex.
#include <cerrno>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "cli/cli.h"

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    // The output is checked through to its close, where a file system may
    // report the last of its failures.
    return harnex::run_cli(arguments, std::cout, std::cerr,
                           [] { return std::fclose(stdout) == 0 ? 0 : errno; });
}
