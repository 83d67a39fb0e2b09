#!/bin/bash
# The program's frame in a real terminal: start-up through the title and a
# blurb to the main menu, a choice and back, the three ways out (Esc, 0 and
# F10) with the terminal given back, and a terminal made too small on the
# menu and large enough again.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

harnex=$E2E_BUILD/harnex
e2e_need_built harnex

work=$E2E_TMP/work
e2e_copy_data "$work"

# The title goes by itself after about three seconds; the blurb waits.
e2e_start -d "$work" -- "$harnex"
e2e_wait_for "Harnex  Cable Designer 1.03"
e2e_expect "Serial Interface Toolkit"
sleep 1
e2e_expect "Harnex  Cable Designer 1.03"
e2e_wait_for "Press any key to continue." 5
e2e_expect_not "Serial Interface Toolkit"
sleep 0.5
e2e_expect "Press any key to continue."
e2e_send Space
e2e_wait_for "Main Menu"
menu=$(e2e_capture -e)
[ "$(e2e_row 0 | sed 's/ *$//')" = "Harnex V1.03                                                by its authors" ] ||
    e2e_fail "menu header: '$(e2e_row 0)'"
e2e_expect "ESC        Exit Program"

# Choice 4 pages through the null-modem texts; Esc comes back to the menu
# as it was, with the bar on the choice.
e2e_type 4
e2e_wait_for "Page 1 of 4"
e2e_send Space
e2e_wait_for "Page 2 of 4"
e2e_send Escape
e2e_wait_for "Main Menu"
after=$(e2e_capture -e)
[ "$after" != "$menu" ] || e2e_fail "the bar did not move to choice 4"
grep -F $'\e[7m' <<<"$after" | grep -qF "4.  Asynchronous Null-Modem Cables" ||
    e2e_fail "the bar is not on choice 4"

# Too small on the menu: the notice; large enough: the menu as it was.
e2e_resize 70 20
e2e_wait_for "The terminal has 70 columns and 20 rows"
e2e_resize 80 25
waited=0
until [ "$(e2e_capture -e)" = "$after" ]; do
    e2e_sleep_step waited || e2e_fail "the menu did not come back whole"
done
e2e_send Escape
e2e_expect_exit 0

# "0" and F10 end the program from the menu too.
for key in 0 F10; do
    e2e_start -d "$work" -- "$harnex"
    e2e_to_main_menu
    e2e_send "$key"
    e2e_expect_exit 0
    e2e_expect_not "Main Menu"
done
