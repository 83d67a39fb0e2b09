#!/bin/bash
# The program under several terminal types and locales: the keys each
# terminal sends (by its own description), the frame glyphs, the reverse
# bar, and the terminal given back; terminals it cannot run on refused with
# a message; every signal that ends it ending it with the terminal given
# back; then a storm of resizes that must end with the screen as it was.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

harnex=$E2E_BUILD/harnex
e2e_need_built harnex

work=$E2E_TMP/work
e2e_copy_data "$work"

# refused MESSAGE [E2E_START OPTION...] -- COMMAND...: the program ends at
# once with status 1, the terminal as it was, and MESSAGE as the only line
# after the shell's.
refused() {
    local message=$1
    shift
    e2e_start "$@"
    e2e_expect_exit 1
    local shown
    shown=$(e2e_capture | sed '/^$/d')
    [ "$shown" = "[e2e] shell"$'\n'"$message" ] || e2e_fail "expected only the message: $message"
}

refused 'The terminal type "dumb" has no cursor addressing, which this program needs.' \
    -t dumb -d "$work" -- "$harnex"
refused 'The terminal type "no-such-terminal" is not known.' \
    -t no-such-terminal -d "$work" -- "$harnex"
refused 'Standard input is not a terminal; this program reads its keys from one.' \
    -d "$work" -- sh -c 'exec "$0" < /dev/null' "$harnex"
refused 'Standard output is not a terminal; this program shows its screen on one.' \
    -d "$work" -- sh -c 'exec "$0" > "$1"' "$harnex" "$E2E_TMP/output"
[ ! -s "$E2E_TMP/output" ] || e2e_fail "a refused start wrote to its output"

# key TERM CAPABILITY: sends what a TERM terminal sends for that key.
key() {
    local bytes
    bytes=$(tput -T "$1" "$2" | od -An -tx1) && [ -n "$bytes" ] ||
        e2e_fail "$1 has no $2"
    # shellcheck disable=SC2086
    e2e_send_hex $bytes
}

# ascii_frame: the pane holds only ASCII, and frames come from the
# terminal's line-drawing set (shift out in the attribute capture).
ascii_frame() {
    e2e_capture | LC_ALL=C grep -q '[^ -~]' && e2e_fail "non-ASCII output in a non-UTF-8 locale"
    e2e_capture -e | grep -q $'\x0e' || e2e_fail "no line-drawing characters"
}

# bar_on ROW: whether pane row ROW (0 the top) is the reverse video bar.
bar_on() { e2e_capture -e | sed -n "$(($1 + 1))p" | grep -q $'^\e\\[7m'; }

# wait_bar ROW: waits until the bar is on that row.
wait_bar() {
    local waited=0
    until bar_on "$1"; do
        e2e_sleep_step waited || e2e_fail "the bar is not on row $1"
    done
}

# session TERM LOCALE [COMMAND PREFIX...]: the title's frame, F1 to the
# picker, Down moves the bar, F1 there shows its help, Esc back to the menu
# and F10 ends the program with the terminal restored.
session() {
    local term=$1 locale=$2
    shift 2
    infocmp "$term" >/dev/null 2>&1 ||
        e2e_fail "no terminfo entry for $term (install ncurses-base and ncurses-term)"
    e2e_start -t "$term" -l "$locale" -d "$work" -- "$@" "$harnex"
    e2e_wait_for "Harnex  Cable Designer 1.03"
    if [ "$locale" = C.UTF-8 ]; then
        [ "$(e2e_row 0)" = "┌$(printf '─%.0s' {1..78})┐" ] || e2e_fail "$term: title frame '$(e2e_row 0)'"
        e2e_expect "│                            Serial Interface Toolkit"
    else
        ascii_frame
    fi
    e2e_send Space
    e2e_send Space
    e2e_wait_for "Main Menu"
    key "$term" kf1
    e2e_wait_for "Please select the device to display:"
    key "$term" kcud1
    wait_bar 2
    ! bar_on 1 || e2e_fail "$term: the first device is still marked"
    key "$term" kf1
    e2e_wait_for "HELP: CHOOSING A DEVICE FROM THE LIST"
    e2e_send Space
    e2e_wait_for "Please select the device to display:"
    e2e_send Escape
    e2e_wait_for "Main Menu"
    key "$term" kf10
    e2e_expect_exit 0
}

for term in xterm-256color screen tmux-256color linux vt100; do
    session "$term" C.UTF-8
done
session linux C

# A Latin-1 locale, built here when the system has none.
latin1=$(locale -a 2>/dev/null | grep -i -m1 -E '\.(iso88591|iso-8859-1)$')
prefix=()
if [ -z "$latin1" ] && mkdir -p "$E2E_TMP/locale" && localedef -i en_US -f ISO-8859-1 "$E2E_TMP/locale/en_US.ISO-8859-1" 2>/dev/null; then
    latin1=en_US.ISO-8859-1
    prefix=(env "LOCPATH=$E2E_TMP/locale")
fi
if [ -n "$latin1" ] && [ "$("${prefix[@]}" env LC_ALL="$latin1" locale charmap)" = ISO-8859-1 ]; then
    session xterm-256color "$latin1" "${prefix[@]}"
else
    echo "no Latin-1 locale: the C locale stands for it" >&2
    session vt100 C
fi

# Every signal whose default action ends the program ends it as that
# signal would (status 128 + N) with the terminal given back, whatever the
# program was showing. The sanitizers' own handlers are left out here, so
# that a sent SIGSEGV, SIGBUS or SIGFPE goes to the default action.
# SIGXFSZ is ignored: a write past the file-size limit fails instead.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}handle_segv=0:handle_sigbus=0:handle_sigfpe=0
for signal in HUP INT QUIT ILL TRAP ABRT BUS FPE USR1 SEGV USR2 PIPE ALRM TERM STKFLT \
    XCPU VTALRM PROF IO PWR SYS RTMIN RTMIN+1 RTMAX-1 RTMAX; do
    e2e_start -d "$work" -- "$harnex"
    e2e_wait_for "1.03"
    e2e_signal "$signal"
    e2e_expect_exit $((128 + $(kill -l "$signal")))
    e2e_expect_not "1.03"
done
e2e_start -d "$work" -- "$harnex"
e2e_wait_for "1.03"
e2e_signal XFSZ
e2e_send Space
e2e_send Space
e2e_wait_for "Main Menu"
e2e_send F10
e2e_expect_exit 0

# cursor_state: "hidden", or where the cursor shows.
cursor_state() {
    e2e_tmux display-message -p -t "$E2E_TARGET" '#{?cursor_flag,#{cursor_x} #{cursor_y},hidden}'
}

# storm: the sizes in quick succession, then 80x25 and the comparisons.
storm() {
    local before cursor
    before=$(e2e_capture -e)
    cursor=$(cursor_state)
    local size
    for size in 60x20 100x30 79x25 80x24 200x60 20x5 80x25 81x26 10x3 120x40 79x24 1x1 \
        80x25 132x43 40x12 80x26 66x25 80x1 1x25 300x100; do
        e2e_tmux resize-window -t "$E2E_TARGET" -x "${size%x*}" -y "${size#*x}"
    done
    for ((i = 1; i <= 30; i++)); do
        e2e_tmux resize-window -t "$E2E_TARGET" -x $((20 + i * 5)) -y $((5 + i))
    done
    e2e_resize 80 25
    local waited=0
    until [ "$(e2e_capture -e)" = "$before" ]; do
        e2e_sleep_step waited 5 || e2e_fail "the screen at 80x25 is not as before the storm"
    done
    [ "$(cursor_state)" = "$cursor" ] ||
        e2e_fail "the cursor is not as before the storm ($cursor)"
    e2e_resize 100 30
    waited=0
    until [ "$(e2e_capture -e | head -25 | sed 's/ *$//')" = "$(sed 's/ *$//' <<<"$before")" ]; do
        e2e_sleep_step waited 5 || e2e_fail "the screen at 100x30 is not as before the storm"
    done
    e2e_resize 80 25
}

# A storm of sizes, below and above 80x25, over the picker with its bar and
# over the entry form with its cursor: at 80x25 again both look as before,
# and still so in a larger terminal.
e2e_start -d "$work" -- "$harnex"
e2e_to_main_menu
e2e_type 1
e2e_wait_for "Please select the device to display:"
e2e_send Down
e2e_send Down
wait_bar 3
storm
e2e_send Down                       # keys still work, from where the bar was
wait_bar 4
e2e_send Escape
e2e_wait_for "Main Menu"
e2e_type 2
e2e_wait_for "ADD A NEW DEVICE"
e2e_type "Storm Company"
e2e_send Enter
e2e_type "Storm product"
e2e_wait_for "Storm product"
storm
e2e_type " two"
e2e_wait_for "Product: Storm product two"
e2e_send Escape
e2e_wait_for "Main Menu"
e2e_send Escape
e2e_expect_exit 0
