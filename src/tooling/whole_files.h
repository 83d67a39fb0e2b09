// Whole files read and written at once, for the tools and the tests.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace harnex {

// The file's bytes, or nothing when it cannot be opened.
std::optional<std::string> read_whole_file(const std::filesystem::path& path);

// Replaces the file with the bytes. False when it cannot be opened or a
// byte is not written, which for what is still buffered shows only when
// the file is closed.
bool write_whole_file(const std::filesystem::path& path, std::string_view bytes);

}  // namespace harnex
