#!/bin/bash
# Faults in a real terminal: SIGTERM, SIGHUP or a closed terminal while a
# device is being entered or stored leave database.dat whole (and the
# terminal restored where there still is one); a file-size limit, a
# read-only database.dat or folder give the program's messages and a
# normal end.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

harnex=$E2E_BUILD/harnex
e2e_need_built harnex
command -v perl >/dev/null || e2e_fail "perl is needed to build the large database"

data=$E2E_TMP/data
work=$E2E_TMP/work
e2e_copy_data "$data"

# 20,000 records, the shipped ones over and over under the companies
# "Maker 00000" on, so still sorted: large enough that storing a record
# (which rewrites the file) takes a moment.
perl -e '
    local $/; binmode STDIN; binmode STDOUT;
    my @records = unpack "(a372)*", <STDIN>;
    for my $i (0 .. 19999) {
        my $record = $records[$i % @records];
        substr($record, 0, 30) = sprintf "%-30s", sprintf "Maker %05d", $i;
        print $record;
    }' < "$data/database.dat" > "$E2E_TMP/large.dat" || e2e_fail "cannot build the large database"
old=$E2E_TMP/large.dat

# fresh_work [DATABASE]: the work folder with the data files and DATABASE
# (the large one) as database.dat.
fresh_work() {
    [ ! -d "$work" ] || chmod -R u+w "$work"
    rm -rf "$work" && mkdir -p "$work" && cp "$data"/* "$work"/ &&
        cp "${1:-$old}" "$work/database.dat" || e2e_fail "cannot set up $work"
}

# start COMMAND...: starts it in the work folder and goes on to the main menu.
start() {
    e2e_start -d "$work" -- "$@"
    e2e_to_main_menu
}

# confirm_then COMMAND...: answers y and runs COMMAND as soon as the new
# database file is being written beside the old one (the watch starts
# before the answer is sent); fails (status 1) when the store was over
# before that could be seen, as on a busy machine.
confirm_then() {
    ln "$work/database.dat" "$E2E_TMP/database.link" || e2e_fail "cannot link the database"
    e2e_type y
    (
        limit=$((SECONDS + E2E_TIMEOUT))
        until files=("$work"/database.dat.new-*); [ -e "${files[0]}" ]; do
            [ "$work/database.dat" -ef "$E2E_TMP/database.link" ] || exit 1
            [ "$SECONDS" -lt "$limit" ] || exit 3
        done
        "$@"
    ) &
    local watch=$!
    e2e_send Enter
    wait "$watch"
    local caught=$?
    rm -f "$E2E_TMP/database.link"
    [ "$caught" != 3 ] || e2e_fail "the database was not rewritten"
    return "$caught"
}

# database_whole: database.dat holds every old record once and in order,
# plus at most the new one at its sorted place (the first); nothing is left
# beside it.
database_whole() {
    local db=$work/database.dat size old_size
    size=$(stat -c %s "$db")
    old_size=$(stat -c %s "$old")
    [ $((size % 372)) = 0 ] || e2e_fail "database.dat has $size bytes, not whole records"
    if [ "$size" = "$old_size" ]; then
        cmp -s "$db" "$old" || e2e_fail "the stored records changed"
    elif [ "$size" = $((old_size + 372)) ]; then
        [ "$(head -c 13 "$db")" = "Aardvark Test" ] || e2e_fail "the new record is not first"
        cmp -s <(tail -c +373 "$db") "$old" || e2e_fail "the stored records changed"
    else
        e2e_fail "database.dat has $size bytes; it had $old_size"
    fi
    local files=("$work"/database.dat?*)
    [ ! -e "${files[0]}" ] || e2e_fail "left beside the database: ${files[*]}"
}

# wait_ended PID: the process is gone (where no status can be written).
wait_ended() {
    local waited=0
    while kill -0 "$1" 2>/dev/null; do
        e2e_sleep_step waited && continue
        kill -KILL "$1"
        e2e_fail "the program was still running (pid $1)"
    done
}

# close_terminal: ends the pane and its server, as closing the terminal
# window would; wait_closed waits until the server is gone.
close_terminal() { e2e_tmux kill-pane -t "$E2E_TARGET"; }
wait_closed() {
    local waited=0
    while e2e_tmux has-session 2>/dev/null; do
        e2e_sleep_step waited || e2e_fail "tmux did not end"
    done
    rm -f "$1"
}

# fault MOMENT WAY: the program is stopped by WAY (a signal, or the terminal
# closed) at MOMENT (form: while a device is typed in; store: while the
# confirmed device is being stored). Status 2 when the store was missed.
# With SIGHUP ignored, the program must notice the closed terminal by
# itself; the leak checker of a sanitized build is kept out there, since its
# pass at exit can hang once the terminal's session is gone.
fault() {
    local moment=$1 way=$2
    fresh_work
    if [ "$way" = close-ignoring-hup ]; then
        start env "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
            sh -c 'trap "" HUP; exec "$0"' "$harnex"
    else
        start "$harnex"
    fi
    local pid socket action=(e2e_signal "$way")
    pid=$(cat "$E2E_TMP/pid")
    socket=$(e2e_tmux display-message -p '#{socket_path}')
    [ "${way#close}" = "$way" ] || action=(close_terminal)
    if [ "$moment" = form ]; then
        e2e_type 2
        e2e_wait_for "ADD A NEW DEVICE"
        e2e_field "Aardvark Test"
        e2e_type "Half typed"
        e2e_wait_for "Half typed"
        "${action[@]}"
    else
        e2e_enter_printer "Aardvark Test" "Fault printer"
        confirm_then "${action[@]}" || return 2
    fi
    if [ "${way#close}" = "$way" ]; then
        local status
        status=$(e2e_wait_exit) || exit 1
        [ "$status" != 0 ] || e2e_fail "SIG$way: exit status 0"
        e2e_expect_tty_restored
    else
        wait_closed "$socket"
        wait_ended "$pid"
    fi
    database_whole
}

for moment in form store; do
    for way in TERM HUP close close-ignoring-hup; do
        for attempt in 1 2 3; do
            fault "$moment" "$way" && break
            [ "$attempt" != 3 ] || e2e_fail "$way during the $moment: the store was over too soon, three times"
        done
    done
done

# A file-size limit below the database's size, as a shell's ulimit -f sets
# it: storing a device fails as on a full disk, and the program goes on.
fresh_work
start sh -c 'ulimit -f 1000 && exec "$0"' "$harnex"
e2e_enter_printer "Aardvark Test" "Fault printer"
e2e_field y
e2e_wait_for "DISK FULL"
e2e_expect "Hit any key"
e2e_send Space
e2e_wait_for "Main Menu"
e2e_send Escape
e2e_expect_exit 0
database_whole
[ "$(stat -c %s "$work/database.dat")" = "$(stat -c %s "$old")" ] || e2e_fail "a device was stored past the limit"

# The read-only cases need permissions that hold: as root, the program runs
# as nobody in a folder that nobody owns.
run_as=()
if [ "$(id -u)" = 0 ]; then
    run_as=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
    "${run_as[@]}" true 2>/dev/null || {
        echo "cannot run as nobody: read-only cases skipped" >&2
        exit 77
    }
    # The program and the folders on the way to it must be open to nobody.
    cp "$harnex" "$E2E_TMP/harnex" && chmod 755 "$E2E_TMP" "$E2E_TMP/harnex" ||
        e2e_fail "cannot copy harnex"
    harnex=$E2E_TMP/harnex
fi
own_work() { [ "$(id -u)" != 0 ] || chown -R nobody:nogroup "$work"; }
shipped=$data/database.dat
trap 'chmod -R u+w "$work" 2>/dev/null; e2e_cleanup' EXIT

# A read-only database.dat: start-up refuses it and says why.
fresh_work "$shipped"; own_work
chmod 444 "$work/database.dat"
e2e_start -d "$work" -- "${run_as[@]}" "$harnex"
e2e_wait_for "1.03"
e2e_send Space
e2e_send Space
e2e_expect_exit 1
e2e_expect "The data file database.dat cannot be opened for reading and writing:"
e2e_expect "Permission denied."
cmp -s "$work/database.dat" "$shipped" || e2e_fail "the read-only database changed"

# store_reports MESSAGE: a device entered and confirmed gives MESSAGE and
# "Hit any key"; a key goes back to the menu and Esc ends the program.
store_reports() {
    e2e_enter_printer "Aardvark Test" "Fault printer"
    e2e_field y
    e2e_wait_for "$1"
    e2e_expect "Hit any key"
    e2e_send Space
    e2e_wait_for "Main Menu"
    e2e_send Escape
    e2e_expect_exit 0
}

# A read-only folder: the database cannot be rewritten (a write error, not
# a full disk) and stays as it was.
fresh_work "$shipped"; own_work
chmod 555 "$work"
start "${run_as[@]}" "$harnex"
store_reports "Disk error -- seeking file."
old=$shipped database_whole
chmod 755 "$work"

# database.dat made read-only while the program runs: the record is stored,
# but the file cannot be opened again for update.
fresh_work "$shipped"; own_work
start "${run_as[@]}" "$harnex"
chmod 444 "$work/database.dat"
store_reports "Disk error -- reopening file."
old=$shipped database_whole
[ "$(stat -c %s "$work/database.dat")" = $(($(stat -c %s "$shipped") + 372)) ] ||
    e2e_fail "the confirmed device was not stored"
