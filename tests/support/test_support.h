// Shared test helpers: a fixture that runs each test on the headless console
// in a fresh temporary folder, and readers of the screen memory.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "headless/headless.h"

namespace harnex::testing {

// Every module's state is put back as at start before each test.
class console_test : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    headless_console console;
    std::filesystem::path folder;  // the current folder during the test

private:
    std::filesystem::path previous_folder;
};

// Runs the code as main runs the program: a fatal end gives the terminal
// back, writes its message and ends the process with its status. For death
// tests of the paths that end the program.
void run_as_main(const std::function<void()>& body);

// The 80 characters of a screen row (bytes as stored, code page 437).
std::string screen_row(int row);
// The row without its trailing blanks.
std::string screen_line(int row);
// All 25 rows without trailing blanks, each ended by '\n'.
std::string screen_text();
int attribute_at(int row, int column);
int character_at(int row, int column);

// Files in the current folder; shipped data files from the source tree.
void write_file(const std::string& name, std::string_view bytes);
std::string read_file(const std::filesystem::path& path);
std::filesystem::path data_path(const std::string& name);
void copy_data_file(const std::string& name);
// Writes an indexed text file and, beside it, the index the index tool
// would make of it (a failed assertion when the text is badly marked).
void write_indexed(const std::string& name, const std::string& text);
// Turns "\n" line ends into "\r\n", as the shipped files have them.
std::string crlf(std::string_view text);

}  // namespace harnex::testing
