// The main menu and the numbered menu picker it shares with the blurb menu.
#pragma once

namespace harnex {

// The item picked, 1 to count, or -1 for Esc.
int menu_pick(const char* const* items, int count, int column, int top_row, int current);
// Writes texts ended by a null entry, with "\r\n" between two of them.
void win_puts_lines(int window, const char* const* lines);
// 0 when the user leaves the program, otherwise 1.
int main_menu();
// Runs the operation of choice 0 to 9; 0 for the choice that ends the program.
int dispatch_choice(int choice);
// Puts the highlighted item back to the first, as at start. For tests.
void menu_reset_state();

}  // namespace harnex
