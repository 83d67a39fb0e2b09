#!/bin/bash
# What reaches the terminal: every screen update is one write, however many
# cells it changes and whether it shows or hides the cursor, also a full
# redraw after the terminal was too small. Counted with strace (skipped
# where it is missing or may not trace).
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

harnex=$E2E_BUILD/harnex
e2e_need_built harnex
command -v strace >/dev/null 2>&1 || { echo "strace is not installed: skipping" >&2; exit 77; }
strace -o /dev/null -e trace=none true 2>/dev/null || { echo "strace may not trace here: skipping" >&2; exit 77; }

work=$E2E_TMP/work
e2e_copy_data "$work"
trace=$E2E_TMP/writes

# terminal_writes: how many writes have gone to the terminal so far.
terminal_writes() { grep -c '^write(1,' "$trace"; }

# after_key KEY TEXT: sends the key, waits for TEXT and for the output to
# stop, and fails unless exactly one write reached the terminal.
after_key() {
    local before count
    local waited=0
    before=$(terminal_writes)
    e2e_send "$1"
    e2e_wait_for "$2"
    until [ "$(terminal_writes)" -gt "$before" ]; do
        e2e_sleep_step waited || e2e_fail "$1: nothing was written"
    done
    sleep 0.3
    count=$(($(terminal_writes) - before))
    [ "$count" = 1 ] || e2e_fail "$1 ($2): $count writes to the terminal"
}

# The leak check of a sanitizer build cannot run under a tracer.
e2e_start -d "$work" -- env ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
    strace -o "$trace" -e trace=write,writev,pwrite64 -e signal=none "$harnex"
e2e_wait_for "1.03"
e2e_send Space
e2e_wait_for "Press any key to continue."
# key, then what the screen shows once it is drawn
while read -r key shown; do
    after_key "$key" "$shown"
done <<'EOF'
Space Main Menu
Down Main Menu
1 Please select the device
PgDn Please select the device
F1 HELP
Space Please select the device
Escape Main Menu
2 ADD A NEW DEVICE
Escape Main Menu
EOF

# A terminal too small, then large enough again: the whole screen at once.
e2e_resize 80 24
e2e_wait_for "The terminal has 80 columns and 24 rows"
sleep 0.3
before=$(terminal_writes)
e2e_resize 80 25
e2e_wait_for "Main Menu"
sleep 0.3
count=$(($(terminal_writes) - before))
[ "$count" = 1 ] || e2e_fail "the redraw after the resize took $count writes"
grep -q '^writev(1,' "$trace" && e2e_fail "a writev reached the terminal"

e2e_send Escape
e2e_expect_exit 0
