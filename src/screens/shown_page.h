// A page of lines on a screen, and P, which sends it to the print spooler
// and says on a row how that went.
#pragma once

#include <string>
#include <vector>

namespace harnex {

// One line as its glyphs (records may hold any byte), then a line end; a
// line of the full width ends at the screen's edge, which already moves the
// cursor to the next row.
void write_page_line(int window, const std::string& line);

// Prints the lines (in the records' code page) as a UTF-8 page and answers
// one row of the screen: "Sent to the printer." or "Not printed: " and why,
// cut to fit.
std::string print_page(const std::vector<std::string>& lines);

}  // namespace harnex
