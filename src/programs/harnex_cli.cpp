// harnex-cli: the command-line companion of Harnex.
#include <cerrno>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "platform/signals.h"

int main(int argc, char** argv) {
    // A write past a file-size limit fails, and is reported as a full disk
    // is, instead of ending the program with the output cut short.
    harnex::ignore_file_size_signal();
    std::vector<std::string> arguments(argv + 1, argv + argc);
    // A buffer of the output blocks' size (the C library would make one of
    // the disk's block size), so that each block leaves in one write.
    static char output_buffer[std::size_t{1} << 16];
    std::setvbuf(stdout, output_buffer, _IOFBF, sizeof output_buffer);
    // The output is checked through to its close, where a file system may
    // report the last of its failures.
    return harnex::run_cli(arguments, std::cout, std::cerr,
                           [] { return std::fclose(stdout) == 0 ? 0 : errno; });
}
