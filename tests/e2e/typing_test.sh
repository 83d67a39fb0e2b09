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
e2e_wait_for "1.03"
e2e_send Space                      # the title screen
e2e_send Space                      # the blurb
e2e_wait_for "Main Menu"

skip() { for ((i = 0; i < $1; i++)); do e2e_send Enter; done; }
field() { e2e_type "$1"; e2e_send Enter; }

e2e_type 2
e2e_wait_for "ADD A NEW DEVICE"
field "Café€ Müller"
e2e_wait_for "Café Müller"
field "Kasse 2"
field "Serial 1"
skip 2                                    # pin 1
field TD; field f                         # pin 2
field RD; field t                         # pin 3
field RTS; field f                        # pin 4
field CTS; field t                        # pin 5
skip 2                                    # pin 6
e2e_type SG; e2e_send Enter; e2e_type n   # pin 7
e2e_send C-Right                          # along the row to pin 20
field DTR; e2e_type t
e2e_send C-j
e2e_wait_for "Direction: T"
field c
e2e_wait_for "Pin Configuration = C04"
field y
e2e_wait_for "Main Menu"

company=$(printf 'Caf\202 M\201ller')
LC_ALL=C grep -qaF "$company   " "$work/database.dat" ||
    e2e_fail "database.dat does not hold the company as code page 437 bytes"

# Found among the starter devices by a word with an umlaut, then shown.
e2e_type 1
e2e_wait_for "Please select the device to display:"
e2e_type /
e2e_wait_for "Find:"
field "müller"
e2e_wait_gone "Find:"
e2e_send Enter
e2e_wait_for "COMPANY: Café Müller"
e2e_expect "PIN CONFIG: C04"
e2e_send Space
e2e_wait_for "Main Menu"
e2e_send Escape
e2e_expect_exit 0
