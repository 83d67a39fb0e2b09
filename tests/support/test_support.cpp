/*
 * Gives each test a temporary folder and a headless console, and offers helpers that read the
 * screen and handle files. SetUp enters the folder, resets the modules, then attaches the console
 * and starts the window layer; TearDown undoes this and deletes the folder. The screen readers
 * look straight into the console's cell memory, so they see what is there at the moment of the
 * call. The file helpers take names relative to the current folder, which inside the fixture is
 * the temporary one.
 */
#include "support/test_support.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdlib.h>

#include "console/console.h"
#include "console/windows.h"
#include "shell/help_topics.h"
#include "support/program_state.h"
#include "tooling/whole_files.h"
#include "tooling/index_builder.h"

namespace harnex::testing {

void console_test::SetUp() {
    previous_folder = std::filesystem::current_path();
    std::string pattern = (std::filesystem::temp_directory_path() / "harnex-test-XXXXXX").string();
    // mkdtemp replaces the X's in the string itself, so it needs a writable buffer, and the
    // folder's name is taken from that buffer afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder = pattern;
    std::filesystem::current_path(folder);
    reset_program_state();
    // This must follow the reset, which leaves the console without a backend.
    con_set_backend(&console);
    install_help_topics();
    win_init();
    con_set_attribute(attr_normal);
}

void console_test::TearDown() {
    reset_program_state();
    con_set_backend(nullptr);
    // The process leaves the folder before it is deleted. The removal takes an error code so that
    // a failure there does not throw.
    std::filesystem::current_path(previous_folder);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

void run_as_main(const std::function<void()>& body) {
    try {
        body();
    } catch (const fatal_exit& end) {
        // Only fatal_exit is turned into an exit status; when the body returns normally, so does
        // this function.
        std::exit(con_finish(end));
    }
}

std::string screen_row(int row) {
    auto cells = con_screen_memory();
    std::string text;
    // A cell holds its character in the low byte and its attribute in the high one: 0x1F41 is 'A'
    // with attribute 0x1F. Cells run row by row, so with 80 columns row 2, column 5 is cell 165.
    for (int column = 0; column < screen_columns; ++column)
        text.push_back(static_cast<char>(cells[row * screen_columns + column] & 0xFF));
    return text;
}

std::string screen_line(int row) {
    std::string text = screen_row(row);
    // On a blank row the search gives npos, and adding 1 wraps it to 0, so the whole row is
    // erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

std::string screen_text() {
    std::string text;
    for (int row = 0; row < screen_rows; ++row) text += screen_line(row) + "\n";
    return text;
}

int attribute_at(int row, int column) {
    return con_screen_memory()[row * screen_columns + column] >> 8;
}

int character_at(int row, int column) {
    return con_screen_memory()[row * screen_columns + column] & 0xFF;
}

void write_file(const std::string& name, std::string_view bytes) {
    EXPECT_TRUE(write_whole_file(name, bytes)) << "cannot write " << name;
}

std::string read_file(const std::filesystem::path& path) {
    // A file that cannot be read gives the same "" as an empty one.
    return read_whole_file(path).value_or("");
}

std::filesystem::path data_path(const std::string& name) {
    return std::filesystem::path(HARNEX_SOURCE_DIR) / "data" / name;
}

void copy_data_file(const std::string& name) {
    std::filesystem::copy_file(data_path(name), name,
                               std::filesystem::copy_options::overwrite_existing);
}

void write_indexed(const std::string& name, const std::string& text) {
    result<std::vector<index_entry>> built = find_sections(text);
    // The assertion leaves only this function, before either file is written; the calling test
    // runs on.
    ASSERT_TRUE(built) << built.error();
    const std::vector<index_entry> entries = std::move(*built);
    write_file(name, text);
    // The name is cut at its first dot: "blurbs.txt" gets "blurbs.x".
    write_file(name.substr(0, name.find('.')) + ".x", encode_index(entries));
}

std::string crlf(std::string_view text) {
    std::string out;
    for (char c : text) {
        // Each '\n' gains a '\r' whatever stands before it, so the text should come in with bare
        // "\n" ends.
        if (c == '\n') out.push_back('\r');
        out.push_back(c);
    }
    return out;
}

}  // namespace harnex::testing

// Under AddressSanitizer a failed allocation must come back as null, as it
// does without it, so that the tests of the out-of-memory path can run.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }
