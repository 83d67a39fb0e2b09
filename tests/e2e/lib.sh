# Shell helpers for the end-to-end tests. A test sources this file, starts a
# program in a private tmux server, sends keys and checks what the pane shows:
#
#   source "$HARNEX_SOURCE/tests/e2e/lib.sh"
#   e2e_start -t tmux-256color -- "$E2E_BUILD/harnex"
#   e2e_wait_for "Main menu"
#   e2e_send Escape
#   e2e_expect_exit 0
#
# Every helper that checks something ends the test with status 1 and a dump
# of the pane when the check fails (in $(...) only the subshell ends, so
# write status=$(e2e_wait_exit) || exit 1). Without tmux the test is
# skipped (77).
#
# Keys that reach the program together are decoded together: Esc followed
# at once by another key is Alt with that key. After Escape, wait for what
# it does before sending the next key.
# The server, its programs and the temporary folder go away when the test
# ends, however it ends.

if ! command -v tmux >/dev/null 2>&1; then
    echo "tmux is not installed: skipping" >&2
    exit 77
fi

E2E_SOURCE=${HARNEX_SOURCE:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}
E2E_BUILD=${HARNEX_BUILD:-$E2E_SOURCE/build}
# Absolute, since programs start in their own folder.
E2E_BUILD=$(cd "$E2E_BUILD" 2>/dev/null && pwd || echo "$E2E_BUILD")
E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/harnex-e2e.XXXXXX")
E2E_SOCKET_BASE="harnex-e2e-$$-$(basename "$E2E_TMP")"
E2E_STARTS=0
E2E_SOCKET=$E2E_SOCKET_BASE-0
E2E_TARGET=main
E2E_TIMEOUT=${E2E_TIMEOUT:-10}

# Ends the current server and removes its socket, which tmux leaves behind.
e2e_stop_server() {
    local socket
    socket=$(e2e_tmux display-message -p '#{socket_path}' 2>/dev/null)
    e2e_tmux kill-server >/dev/null 2>&1
    [ -z "$socket" ] || rm -f "$socket"
}

e2e_cleanup() {
    e2e_stop_server
    rm -rf "$E2E_TMP"
}
trap e2e_cleanup EXIT

e2e_tmux() { tmux -L "$E2E_SOCKET" "$@"; }

# e2e_start [-t TERM] [-l LOCALE] [-s COLSxROWS] [-d DIR] [--] COMMAND [ARG...]
# Starts COMMAND in a new pane (ending any earlier one) of COLSxROWS (80x25),
# with TERM (tmux-256color) and LC_ALL=LOCALE (C.UTF-8), in DIR
# ($E2E_TMP/work, created empty). Before the command the pane shows the line
# "[e2e] shell", which is back on the screen when the program gives the
# terminal back as it should. The program's pid, terminal settings before and
# after, and exit status are kept for the helpers below.
e2e_start() {
    local term=tmux-256color locale=C.UTF-8 size=80x25 dir=$E2E_TMP/work
    while [ $# -gt 0 ]; do
        case $1 in
            -t) term=$2; shift 2 ;;
            -l) locale=$2; shift 2 ;;
            -s) size=$2; shift 2 ;;
            -d) dir=$2; shift 2 ;;
            --) shift; break ;;
            *) break ;;
        esac
    done
    [ $# -gt 0 ] || e2e_fail "e2e_start: no command"
    mkdir -p "$dir"
    rm -f "$E2E_TMP/status" "$E2E_TMP/pid" "$E2E_TMP/stty.before" "$E2E_TMP/stty.after"
    # A fresh server each time: a killed one takes a moment to go away.
    e2e_stop_server
    E2E_STARTS=$((E2E_STARTS + 1))
    E2E_SOCKET=$E2E_SOCKET_BASE-$E2E_STARTS

    # The wrapper keeps the pid and the exit status; the inner shell writes
    # its pid and then becomes the program, so signals reach the program.
    # The pane then stays as the program left it until the next start.
    local wrapper='
        cd "$1" || exit 126; shift
        stty -g > "$E2E_TMP/stty.before"
        echo "[e2e] shell"
        sh -c '\''echo $$ > "$E2E_TMP/pid"; exec "$@"'\'' program "$@"
        status=$?
        stty -g > "$E2E_TMP/stty.after"
        echo "$status" > "$E2E_TMP/status.part" && mv "$E2E_TMP/status.part" "$E2E_TMP/status"
        exec sleep 86400'
    local command
    printf -v command '%q ' env -u LINES -u COLUMNS TERM="$term" LANG="$locale" \
        LC_ALL="$locale" E2E_TMP="$E2E_TMP" sh -c "$wrapper" wrapper "$dir" "$@"
    e2e_tmux -f /dev/null start-server \; \
        set-option -g status off \; set-option -g remain-on-exit on \; \
        new-session -d -s "$E2E_TARGET" -x "${size%x*}" -y "${size#*x}" "$command" \
        || e2e_fail "e2e_start: tmux did not start"
    local waited=0
    until [ -s "$E2E_TMP/pid" ] || [ -e "$E2E_TMP/status" ]; do
        e2e_sleep_step waited || e2e_fail "e2e_start: the program did not start"
    done
}

# One polling step of 50 ms; fails (status 1) once E2E_TIMEOUT or the given
# number of seconds have been spent. $1 names the counter variable.
e2e_sleep_step() {
    local -n counter=$1
    local limit=${2:-$E2E_TIMEOUT}
    [ "$counter" -lt $((limit * 20)) ] || return 1
    counter=$((counter + 1))
    sleep 0.05
}

# e2e_send KEY...: tmux key names (Enter, Escape, BSpace, C-j, C-Left, M-x,
# F1, DC, Home, ...), as if typed.
e2e_send() { e2e_tmux send-keys -t "$E2E_TARGET" "$@"; }

# e2e_type TEXT: the text as typed characters.
e2e_type() { e2e_tmux send-keys -t "$E2E_TARGET" -l -- "$1"; }

# e2e_send_hex XX...: raw bytes, in hex (e2e_send_hex 1b 5b 41).
e2e_send_hex() { e2e_tmux send-keys -t "$E2E_TARGET" -H "$@"; }

# e2e_capture [-e]: the pane as plain text (-e: with colours and attributes).
e2e_capture() { e2e_tmux capture-pane -p -t "$E2E_TARGET" "$@"; }

# e2e_row N: row N of the pane (0 the top).
e2e_row() { e2e_capture | sed -n "$(($1 + 1))p"; }

# e2e_shows TEXT: whether the pane shows TEXT now (status only, no failure).
e2e_shows() { e2e_capture | grep -qF -- "$1"; }

# e2e_wait_for TEXT [SECONDS]: waits until the pane shows TEXT.
e2e_wait_for() {
    local waited=0
    until e2e_shows "$1"; do
        e2e_sleep_step waited "${2:-}" || e2e_fail "the pane never showed: $1"
    done
}

# e2e_wait_gone TEXT [SECONDS]: waits until the pane no longer shows TEXT.
e2e_wait_gone() {
    local waited=0
    while e2e_shows "$1"; do
        e2e_sleep_step waited "${2:-}" || e2e_fail "the pane still shows: $1"
    done
}

# e2e_expect TEXT / e2e_expect_not TEXT: checks the pane as it is now.
e2e_expect() { e2e_shows "$1" || e2e_fail "the pane does not show: $1"; }
e2e_expect_not() { ! e2e_shows "$1" || e2e_fail "the pane shows: $1"; }

# e2e_wait_exit [SECONDS]: waits until the program has ended and prints its
# exit status (128 + N when signal N ended it).
e2e_wait_exit() {
    local waited=0
    until [ -e "$E2E_TMP/status" ]; do
        e2e_sleep_step waited "${1:-}" || e2e_fail "the program did not end"
    done
    cat "$E2E_TMP/status"
}

# e2e_running: whether the program is still running.
e2e_running() { [ ! -e "$E2E_TMP/status" ]; }

# e2e_expect_exit STATUS [SECONDS]: waits for the end and checks its status
# and that the terminal settings are as they were before the program.
e2e_expect_exit() {
    local status
    status=$(e2e_wait_exit "${2:-}") || exit 1
    [ "$status" = "$1" ] || e2e_fail "exit status $status, expected $1"
    e2e_expect_tty_restored
}

# e2e_expect_tty_restored: the terminal modes after the program are those
# from before it, and the shell screen from before it is back (its first
# line may have scrolled up into the history; a full-screen program's own
# screen has none).
e2e_expect_tty_restored() {
    cmp -s "$E2E_TMP/stty.before" "$E2E_TMP/stty.after" ||
        e2e_fail "terminal modes not restored: $(cat "$E2E_TMP/stty.before") -> $(cat "$E2E_TMP/stty.after" 2>/dev/null)"
    [ "$(e2e_tmux display-message -p -t "$E2E_TARGET" '#{alternate_on}')" = 0 ] ||
        e2e_fail "the terminal is still on the program's screen"
    e2e_capture -S - | grep -qF "[e2e] shell" || e2e_fail "the shell screen is not back"
}

# e2e_signal SIGNAL: sends SIGNAL (TERM, HUP, ...) to the program.
e2e_signal() { kill -s "$1" "$(cat "$E2E_TMP/pid")"; }

# e2e_resize COLS ROWS: resizes the pane (the program gets SIGWINCH).
e2e_resize() {
    e2e_tmux resize-window -t "$E2E_TARGET" -x "$1" -y "$2" ||
        e2e_fail "e2e_resize: tmux could not resize to $1x$2"
}

# e2e_need_built PROGRAM...: fails unless each program (harnex, tools/keyview,
# ...) is built in $E2E_BUILD.
e2e_need_built() {
    local program
    for program in "$@"; do
        [ -x "$E2E_BUILD/$program" ] || e2e_fail "$program is not built: $E2E_BUILD/$program"
    done
}

# e2e_copy_data DIR: the files the program ships into DIR (the sources of
# the generated files left out).
e2e_copy_data() {
    mkdir -p "$1"
    cp "$E2E_SOURCE"/data/* "$1"/ || e2e_fail "cannot copy the data files"
    rm -f "$1"/*.nets "$1/devices.txt"
}

# e2e_crlf: standard input to standard output with CR LF line ends, as the
# program's text files have them.
e2e_crlf() { sed 's/$/\r/'; }

# e2e_to_main_menu: from a program just started past the title screen and
# the blurb, each with Space, to the main menu.
e2e_to_main_menu() {
    e2e_wait_for "1.03"
    e2e_send Space
    e2e_send Space
    e2e_wait_for "Main Menu"
}

# e2e_field TEXT: types into the form's current field and goes on to the next.
e2e_field() { e2e_type "$1"; e2e_send Enter; }
# e2e_skip N: N times Enter, leaving those fields as they are.
e2e_skip() {
    local i
    for ((i = 0; i < $1; i++)); do e2e_send Enter; done
}

# e2e_enter_printer COMPANY PRODUCT: from the main menu, enters a printer
# (P06: data on 2 and 3, DTR on 20) up to the question whether it is correct.
e2e_enter_printer() {
    e2e_type 2
    e2e_wait_for "ADD A NEW DEVICE"
    e2e_field "$1"; e2e_field "$2"; e2e_field "Serial"
    e2e_skip 2                                # pin 1
    e2e_field TD; e2e_field F                 # pin 2
    e2e_field RD; e2e_field T                 # pin 3
    e2e_skip 6                                # pins 4 to 6
    e2e_field SG; e2e_type N                  # pin 7
    e2e_send C-Right                          # along the row to pin 20
    e2e_field DTR; e2e_type F
    e2e_send C-j
    e2e_field p
    e2e_wait_for "Pin Configuration = P06"
}

# e2e_type_computer_pins: from pin 1 of the form, the pins of a C04
# computer (TD, RD, RTS, CTS, SG, DTR) with their directions in lower case,
# up to pin 20's direction.
e2e_type_computer_pins() {
    e2e_skip 2                                # pin 1
    e2e_field TD; e2e_field f                 # pin 2
    e2e_field RD; e2e_field t                 # pin 3
    e2e_field RTS; e2e_field f                # pin 4
    e2e_field CTS; e2e_field t                # pin 5
    e2e_skip 2                                # pin 6
    e2e_type SG; e2e_send Enter; e2e_type n   # pin 7
    e2e_send C-Right                          # along the row to pin 20
    e2e_field DTR; e2e_type t
}

# e2e_record COMPANY PRODUCT PORT CODE FLOW XON NOTE1 [PIN:ABBREVIATION:DIRECTION...]:
# one 372-byte record on standard output, ACK "NO".
e2e_record() {
    local company=$1 product=$2 port=$3 code=$4 flow=$5 xon=$6 note1=$7 pin pin_text name letter
    shift 7
    local -a abbreviation direction
    for pin_text in "$@"; do
        IFS=: read -r pin name letter <<<"$pin_text"
        abbreviation[pin]=$name
        direction[pin]=$letter
    done
    printf '%-30.30s%-50.50s%-20.20s%-3.3s\0' "$company" "$product" "$port" "$code"
    for pin in $(seq 1 25); do
        printf '%-4.4s%-1.1s\0' "${abbreviation[pin]}" "${direction[pin]}"
    done
    printf '%-10.10s%-3.3s%-3.3s%-50.50s%-50.50s\r\n' "$flow" "$xon" "NO" "$note1" ""
}

# e2e_fail MESSAGE: ends the test as failed, showing the pane.
e2e_fail() {
    echo "FAIL: $*" >&2
    echo "---- pane ----" >&2
    e2e_capture >&2 2>/dev/null
    echo "--------------" >&2
    exit 1
}
