#!/bin/bash
# The terminal console with keyview: glyphs in a UTF-8 and an ASCII locale,
# a terminal smaller than the screen and back, and the terminal given back
# when a signal ends the program.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

keyview=$E2E_BUILD/tools/keyview
e2e_need_built tools/keyview

# Glyphs: Unicode on UTF-8; in the C locale only ASCII, frames drawn with
# the terminal's line-drawing set (shift out, ^N, in the attribute capture).
e2e_start -l C.UTF-8 -- "$keyview"
e2e_wait_for "Key codes"
e2e_expect "☺ ☻ ♥"
e2e_expect "╚ ╔ ╩ ╦ ╠ ═ ╬"
e2e_send q
e2e_expect_exit 0

e2e_start -l C -- "$keyview"
e2e_wait_for "Key codes"
e2e_capture | LC_ALL=C grep -q '[^ -~]' && e2e_fail "non-ASCII output in the C locale"
e2e_capture -e | grep -q $'\x0e' || e2e_fail "no line-drawing characters in the C locale"
e2e_send q
e2e_expect_exit 0

# Too small: a notice with both sizes; keys do not reach the program.
e2e_start -s 80x24 -- "$keyview"
e2e_wait_for "The terminal has 80 columns and 24 rows"
e2e_expect "needs 80 columns and 25 rows"
e2e_type a
e2e_resize 80 25
e2e_wait_for "Key codes"
e2e_expect_not "The terminal has"
e2e_type b
e2e_wait_for "#1 98 'b'"
e2e_expect_not "97"
# Smaller again; Enter goes on with the part that fits, and keys work.
e2e_resize 60 20
e2e_wait_for "The terminal has 60 columns and 20 rows"
e2e_expect "with the 60 columns and 20 rows that fit"
e2e_send Enter
e2e_wait_for "Key codes: press keys"
e2e_type c
e2e_wait_for "#2 99 'c'"
# Large enough: everything is back, nothing lost.
e2e_resize 80 25
e2e_wait_for "normal  reverse"
e2e_expect "#1 98 'b'"
e2e_expect "╚ ╔ ╩"
[ "$(e2e_row 0 | sed 's/ *$//')" = " Key codes: press keys to see them; q or Esc twice ends" ] ||
    e2e_fail "the title row is not intact"
e2e_send q
e2e_expect_exit 0

# Signals end the program, but the terminal is restored first.
for signal in TERM HUP QUIT SEGV ABRT; do
    e2e_start -- "$keyview"
    e2e_wait_for "Key codes"
    e2e_signal "$signal"
    status=$(e2e_wait_exit) || exit 1
    [ "$status" != 0 ] || e2e_fail "SIG$signal: exit status 0"
    e2e_expect_tty_restored
    e2e_expect_not "Key codes"
done
