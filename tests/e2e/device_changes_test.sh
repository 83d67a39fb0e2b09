#!/bin/bash
# Changing devices in a real terminal: the Delete key on the device display
# removes the device after its question, the picker then lists it no more,
# and database.bak holds the file as it was.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

harnex=$E2E_BUILD/harnex
e2e_need_built harnex

work=$E2E_TMP/work
e2e_copy_data "$work"
cp "$work/database.dat" "$E2E_TMP/before.dat"

e2e_start -d "$work" -- "$harnex"
e2e_to_main_menu

e2e_type 1
e2e_wait_for "Please select the device to display:"
e2e_expect "Bar-code reader"
e2e_send Down
e2e_send Enter
e2e_wait_for "COMPANY: Bar-code reader"
e2e_expect "E edits this device, Del deletes it, L shows its loopback plug."
e2e_send DC
e2e_wait_for "Delete this device? (y/n)"
e2e_type y
e2e_wait_for "Main Menu"

e2e_type 1
e2e_wait_for "Please select the device to display:"
e2e_expect "Acoustic coupler"
e2e_expect_not "Fixed-mount bar-code scanner"
e2e_send Escape
e2e_wait_for "Main Menu"
e2e_send Escape
e2e_expect_exit 0

cmp -s "$work/database.bak" "$E2E_TMP/before.dat" || e2e_fail "database.bak is not the file as it was"
[ "$(stat -c %s "$work/database.dat")" = $(($(stat -c %s "$E2E_TMP/before.dat") - 372)) ] ||
    e2e_fail "database.dat did not lose one record"
