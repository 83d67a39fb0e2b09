// Word wrapping of a paragraph into lines of a given width.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace harnex {

// The words of the text (split at blanks) in lines of at most width
// characters; a word longer than that stands alone on its line. An empty
// text gives no lines.
std::vector<std::string> wrap_words(std::string_view text, std::size_t width);

}  // namespace harnex
