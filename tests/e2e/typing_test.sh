#!/bin/bash
# Characters beyond ASCII in a real UTF-8 terminal: a company typed as
# "Café Müller" (with a euro sign between, which the screen's code page
# lacks) is stored as code page 437 bytes, found in the picker by a word
# with an umlaut and shown back as typed.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

harnex=$E2E_BUILD/harnex
e2e_need_built harnex

work=$E2E_TMP/work
e2e_copy_data "$work"

e2e_start -d "$work" -- "$harnex"
e2e_to_main_menu


e2e_type 2
e2e_wait_for "ADD A NEW DEVICE"
e2e_field "Café€ Müller"
e2e_wait_for "Café Müller"
e2e_field "Kasse 2"
e2e_field "Serial 1"
e2e_type_computer_pins
e2e_send C-j
e2e_wait_for "Direction: T"
e2e_field c
e2e_wait_for "Pin Configuration = C04"
e2e_field y
e2e_wait_for "Main Menu"

company=$(printf 'Caf\202 M\201ller')
LC_ALL=C grep -qaF "$company   " "$work/database.dat" ||
    e2e_fail "database.dat does not hold the company as code page 437 bytes"

# Found among the starter devices by a word with an umlaut, then shown.
e2e_type 1
e2e_wait_for "Please select the device to display:"
e2e_type /
e2e_wait_for "Find:"
e2e_field "müller"
e2e_wait_gone "Find:"
e2e_send Enter
e2e_wait_for "COMPANY: Café Müller"
e2e_expect "PIN CONFIG: C04"
e2e_send Space
e2e_wait_for "Main Menu"
e2e_send Escape
e2e_expect_exit 0
