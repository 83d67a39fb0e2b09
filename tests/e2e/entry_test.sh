#!/bin/bash
# Device entry in a real terminal: two devices entered through the form
# (with the help and its abbreviation list on the way), then found with the
# picker and hooked up in a cable design.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

harnex=$E2E_BUILD/harnex
e2e_need_built harnex

work=$E2E_TMP/work
mkdir -p "$work"
cp "$E2E_SOURCE"/data/*.txt "$E2E_SOURCE"/data/*.x "$E2E_SOURCE"/data/*.hlp \
    "$E2E_SOURCE"/data/form.ent "$work"/ || e2e_fail "cannot copy the data files"
: > "$work/database.dat"

e2e_start -d "$work" -- "$harnex"
e2e_to_main_menu


# The computer: pins 2 F, 4 F and 20 T make it C04.
e2e_type 2
e2e_wait_for "ADD A NEW DEVICE"
e2e_type "Bench Computer Test"
e2e_send F1
e2e_wait_for "Press any key to continue..."
e2e_send Space
e2e_wait_for "Do you need a list of abbreviations? (y/n)"
e2e_field y
e2e_wait_for "Do you want a paper copy? (y/n)"
e2e_field n
e2e_wait_for "Press any key for more..."
e2e_expect "DTR   Data Terminal Ready"
e2e_send Space
e2e_send Space
e2e_wait_for "Press any key to return to the entry form."
e2e_send Space
e2e_wait_for "ADD A NEW DEVICE"
e2e_expect "Bench Computer Test"         # the form and its text came back
e2e_send Enter
e2e_field "Lab computer one"
e2e_field "Serial 1"
e2e_type_computer_pins
e2e_send C-j                              # finish: no device type yet
e2e_wait_for "Direction: T"              # the letters upper-cased on the screen
e2e_field c
e2e_wait_for "Pin Configuration = C04"
e2e_field y
e2e_wait_for "Main Menu"

# The printer: pin 20 F and pin 4 empty make it P06.
e2e_type 2
e2e_wait_for "ADD A NEW DEVICE"
e2e_field "Line Printer Test"
e2e_field "Dot printer two"
e2e_field "Serial"
e2e_skip 2
e2e_field TD; e2e_field F
e2e_field RD; e2e_field T
e2e_skip 6                                # pins 4 to 6
e2e_field SG; e2e_field N
e2e_skip 24                               # pins 8 to 19
e2e_field DTR; e2e_type F
e2e_send C-j
e2e_field p
e2e_wait_for "Pin Configuration = P06"
e2e_field n                               # not yet: back to the pins
e2e_wait_gone "Pin Configuration"
e2e_send C-j
e2e_wait_for "Pin Configuration = P06"
e2e_field Y
e2e_wait_for "Main Menu"

[ "$(stat -c %s "$work/database.dat")" = 744 ] || e2e_fail "database.dat does not hold two records"

# Both in the picker, sorted; the computer shown with its code.
e2e_type 1
e2e_wait_for "Bench Computer Test"
e2e_expect "Line Printer Test"
e2e_send Enter
e2e_wait_for "C04"
e2e_expect "Lab computer one"
e2e_send Space
e2e_wait_for "Main Menu"

# The cable between them: computer first, printer second.
e2e_type 3
e2e_wait_for "Select the FIRST device to hook up:"
e2e_wait_for "Bench Computer Test"
e2e_send Enter
e2e_wait_for "Select the SECOND device to hook up:"
e2e_wait_for "Line Printer Test"
e2e_send Down
e2e_send Enter
e2e_wait_for "pins                               pins"
header="$(printf '%9s%s%20s%s' '' 'Lab computer one' '' 'Dot printer two')"
[ "$(e2e_row 0)" = "$header" ] || e2e_fail "header line: '$(e2e_row 0)'"
e2e_send Space
e2e_wait_for "Main Menu"
e2e_send Escape
e2e_expect_exit 0
