// Widgets over the text windows: the numbered menu that the main menu and
// the blurb menu share, and lines written one under the other.
#pragma once

namespace harnex {

// The item picked, 1 to count, or -1 for Esc: digits and F1 to F10 pick the
// first ten items, Up and Down move the bar and Enter picks its item.
int menu_pick(const char* const* items, int count, int column, int top_row, int current);
// Writes texts ended by a null entry, with "\r\n" between two of them.
void win_puts_lines(int window, const char* const* lines);

}  // namespace harnex
