#!/bin/bash
# Texts in a real terminal: the start-up blurb, the blurb menu, a reference
# text with its help, and start-up refused without blurb titles.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

harnex=$E2E_BUILD/harnex
make_index=$E2E_BUILD/tools/make_index
e2e_need_built harnex tools/make_index

work=$E2E_TMP/work
mkdir -p "$work"
e2e_crlf > "$work/blurbs.txt" <<'TEXT'
First fixture blurb
Second fixture blurb
..
.begin BLURB01
Body of blurb one
.BLURB01
.begin BLURB02
Body of blurb two
.BLURB02
TEXT
"$make_index" "$work/blurbs.txt" >/dev/null || e2e_fail "make_index failed"
echo "RS232 fixture text" | e2e_crlf > "$work/rs232.txt"
echo "RS232 fixture help" | e2e_crlf > "$work/rs232.hlp"
: > "$work/database.dat"

e2e_start -d "$work" -- "$harnex"
e2e_wait_for "1.03"
e2e_send Space                      # ends the title screen
e2e_wait_for "Body of blurb"        # the random blurb
e2e_send Space
e2e_wait_for "Main Menu"

e2e_type 9
e2e_wait_for "Product Blurbs"
e2e_expect "F2      2.  Second fixture blurb"
e2e_expect "ESC        Return to Main Menu"
e2e_type 2
e2e_wait_for "Body of blurb two"
e2e_send Enter
e2e_wait_for "Main Menu"

e2e_type 5
e2e_wait_for "RS232 fixture text"
e2e_send F1
e2e_wait_for "RS232 fixture help"
e2e_expect_not "RS232 fixture text"
e2e_send Space
e2e_wait_for "RS232 fixture text"
e2e_send Space
e2e_wait_for "Main Menu"
e2e_send Escape
e2e_expect_exit 0

# Without blurb titles the program does not start; the message stays readable.
rm "$work/blurbs.txt"
e2e_start -d "$work" -- "$harnex"
e2e_expect_exit 1
e2e_expect "The blurb file is not present.  Please consult your dealer."
