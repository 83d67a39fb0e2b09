// The main menu.
#pragma once

namespace harnex {

// 0 when the user leaves the program, otherwise 1.
int main_menu();
// Runs the operation of choice 0 to 9; 0 for the choice that ends the program.
int dispatch_choice(int choice);
// Puts the highlighted item back to the first, as at start. For tests.
void menu_reset_state();

}  // namespace harnex
