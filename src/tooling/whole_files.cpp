/*
 * Copies whole files to and from strings in binary mode, line ends untouched.
 */
#include "tooling/whole_files.h"

#include <fstream>
#include <sstream>

namespace harnex {

std::optional<std::string> read_whole_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream bytes;
    // An empty file sets failbit on bytes alone, so the result is an empty string, not nullopt.
    bytes << in.rdbuf();
    return std::move(bytes).str();
}

bool write_whole_file(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed open or write stays set through the close.
    out.close();
    return !out.fail();
}

}  // namespace harnex
