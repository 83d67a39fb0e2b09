#!/bin/bash
# Cable design in a real terminal: two devices whose standard diagram does
# not suit their records get a cable made for them, marked as such; P
# prints the page harnex-cli prints, 9 gives DE-9 numbers; a spooler still
# running when the program is ended is stopped with all it started; and
# harnex-cli's exit statuses against the shipped database.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

harnex=$E2E_BUILD/harnex
cli=$E2E_BUILD/harnex-cli
e2e_need_built harnex harnex-cli

work=$E2E_TMP/work
e2e_copy_data "$work"

# Coded as a PC, but with its ground on pin 5 and DTR on pin 7: the PC's
# standard diagram joins pin 7 to the printer's ground.
{
    e2e_record "Able Computers" "Odd ground PC" Serial C01 "" "" "" 2:TD:F 3:RD:T 5:SG:N 7:DTR:F
    e2e_record "Baker Printers" "Journal printer" Serial P12 4 NO "" \
        2:TD:F 3:RD:T 4:RTS:F 5:CTS:T 7:SG:N
} > "$work/database.dat"

# A stand-in spooler first on the PATH: nothing is printed for real.
spool=$E2E_TMP/spool
mkdir -p "$spool"
printf '#!/bin/sh\ncat > "%s"\n' "$E2E_TMP/printed.txt" > "$spool/lp"
chmod +x "$spool/lp"

e2e_start -d "$work" -- env PATH="$spool:$PATH" "$harnex"
e2e_to_main_menu

e2e_type 3
e2e_wait_for "Select the FIRST device to hook up:"
e2e_wait_for "Odd ground PC"
e2e_send Enter
e2e_wait_for "Select the SECOND device to hook up:"
e2e_wait_for "Journal printer"
e2e_send Down
e2e_send Enter
marker="Made for these two devices: diagram G07 does not suit them."
e2e_wait_for "$marker"
header="$(printf '%11s%s%21s%s' '' 'Odd ground PC' '' 'Journal printer')"
[ "$(e2e_row 0)" = "$header" ] || e2e_fail "header line: '$(e2e_row 0)'"
# The marker is a note behind 21 blanks; the notes and the closing lines
# follow it without a gap.
row=$(e2e_capture | grep -nF -- "$marker" | cut -d: -f1)
row=$((row - 1))
[ "$(e2e_row "$row")" = "$(printf '%21s%s' '' "$marker")" ] ||
    e2e_fail "marker line: '$(e2e_row "$row")'"
# Under the marker, why the standard diagram does not suit them, as
# harnex-cli --nets words it: four faults in seven rows, then the other notes.
[ "$(e2e_row $((row + 1)))" = "$(printf '%21s%s' '' \
    'The signal grounds, pin 5 (SG) of the left device and pin 7')" ] ||
    e2e_fail "fault after the marker: '$(e2e_row $((row + 1)))'"
[ "$(e2e_row $((row + 7)))" = "$(printf '%21s%s' '' \
    'Nothing drives pin 5 (CTS) of the right device.')" ] ||
    e2e_fail "last fault: '$(e2e_row $((row + 7)))'"
[ "$(e2e_row $((row + 8)))" = "$(printf '%21s%s' '' \
    'No input of the left device can take the busy line 4 (RTS),')" ] ||
    e2e_fail "note after the faults: '$(e2e_row $((row + 8)))'"
[ "$(e2e_row $((row + 11)))" = "$(printf '%21s%s' '' \
    'The signal ground of the left device is pin 5.')" ] ||
    e2e_fail "ground note: '$(e2e_row $((row + 11)))'"
[ -z "$(e2e_row $((row + 12)) | tr -d ' ')" ] || e2e_fail "no blank row after the notes"
# The closing lines, below a blank row that tells what P did.
closing=$(e2e_capture | grep -nxF -- "Press P to print this cable design, 9 for DE-9, L or R for an end's connector." |
    cut -d: -f1)
[ -n "$closing" ] || e2e_fail "no closing line offering P, 9, L and R"
closing=$((closing - 1))
[ -z "$(e2e_row $((closing - 1)) | tr -d ' ')" ] || e2e_fail "no blank row above the closing lines"
[ "$(e2e_row $((closing + 1)))" = \
    "Press any other key to continue or press F1 for special notes on connections" ] ||
    e2e_fail "closing line: '$(e2e_row $((closing + 1)))'"
e2e_expect "$(printf '%22s' '')2 ─────────────────────────"

e2e_type p
e2e_wait_for "Sent to the printer."
[ "$(e2e_row $((closing - 1)))" = "Sent to the printer." ] ||
    e2e_fail "no print report above the closing lines"
"$cli" cable --database "$work/database.dat" "Odd ground" "Journal" > "$E2E_TMP/page.txt"
cmp -s "$E2E_TMP/printed.txt" "$E2E_TMP/page.txt" ||
    e2e_fail "the printed page is not harnex-cli's: $(diff "$E2E_TMP/printed.txt" "$E2E_TMP/page.txt")"
head -1 "$E2E_TMP/printed.txt" | grep -qxF "Left:  Able Computers" || e2e_fail "page without its devices"

# The PC's pins all have DE-9 numbers, the printer's 4 and 5 too: left first.
e2e_type 9
e2e_wait_for "DE-9 pins"
[ "$(e2e_row 1)" = "$(printf '%10sDE-9 pins%31spins' '' '')" ] || e2e_fail "pins line: '$(e2e_row 1)'"
e2e_expect "$(printf '%22s' '')3 ─────────────────────────"
e2e_expect_not "Sent to the printer."
e2e_send Space
e2e_wait_for "Main Menu"
e2e_send Escape
e2e_expect_exit 0

# A spooler that starts a child and hangs, both deaf to SIGTERM: when the
# program is ended while it waits for them, nothing of them is left
# running (a zombie not yet reaped by its new parent counts as gone).
cat > "$spool/lp" <<EOF
#!/bin/sh
trap '' TERM
sleep 300 &
echo \$\$ \$! > "$E2E_TMP/spooler.pids"
cat > /dev/null
wait
EOF
running() { [ -e "/proc/$1" ] && [ "$(cut -d ' ' -f 3 < "/proc/$1/stat")" != Z ]; }
e2e_start -d "$work" -- env PATH="$spool:$PATH" "$harnex"
e2e_to_main_menu
e2e_type 3
e2e_wait_for "Odd ground PC"
e2e_send Enter
e2e_wait_for "Journal printer"
e2e_send Down
e2e_send Enter
e2e_wait_for "$marker"
e2e_type p
waited=0
until [ -s "$E2E_TMP/spooler.pids" ]; do e2e_sleep_step waited || e2e_fail "the spooler did not start"; done
read -r spooler spooler_child < "$E2E_TMP/spooler.pids"
running "$spooler_child" || e2e_fail "the spooler's child is not running"
e2e_signal TERM
e2e_wait_exit > /dev/null || exit 1
# A SIGKILL takes effect when the process next runs: a moment is allowed.
for pid in "$spooler" "$spooler_child"; do
    waited=0
    while running "$pid"; do
        e2e_sleep_step waited 2 && continue
        kill -KILL "$pid"
        e2e_fail "the spooler's process $pid outlived the program"
    done
done

# harnex-cli against the shipped database, in the folder that holds it.
cd "$work" || e2e_fail "no work folder"
cp "$E2E_SOURCE/data/database.dat" database.dat
expect_status() {
    local want=$1 got
    shift
    "$cli" "$@" >"$E2E_TMP/cli.out" 2>"$E2E_TMP/cli.err"
    got=$?
    [ "$got" = "$want" ] ||
        e2e_fail "harnex-cli $*: status $got, expected $want: $(cat "$E2E_TMP/cli.err")"
}
expect_status 0 list
[ "$(wc -l <"$E2E_TMP/cli.out")" = $(($(stat -c %s database.dat) / 372)) ] ||
    e2e_fail "list: not one line per record"
expect_status 0 cable PC-compatible dial-up
grep -qF "Made for these two devices" "$E2E_TMP/cli.out" ||
    grep -qF "2 ─────────────────────────" "$E2E_TMP/cli.out" || e2e_fail "cable: no drawing"
head -1 "$E2E_TMP/cli.out" | grep -q '^Left:  ' || e2e_fail "cable: the page names no device"
expect_status 0 cable --de9 both "PC DE-9" dial-up
grep -qF "DE-9 pins" "$E2E_TMP/cli.out" || e2e_fail "cable --de9: no DE-9 numbers"
expect_status 2 cable --de9 left --nets "PC DE-9" dial-up
# The synchronous modem's clocks are on pins a DE-9 lacks, wired or not.
expect_status 2 cable --de9 right PC-compatible "4-wire synchronous"
modem=$("$cli" list | grep -F "4-wire synchronous modem" | cut -f1)
[ "$(cat "$E2E_TMP/cli.err")" = "harnex-cli: device $modem uses pin 15, which a DE-9 lacks" ] ||
    e2e_fail "cable --de9 right: '$(cat "$E2E_TMP/cli.err")'"
expect_status 0 cable --de9 left PC-compatible "4-wire synchronous"
expect_status 0 cable --nets PC-compatible dial-up
grep -q '^cable L' "$E2E_TMP/cli.out" || e2e_fail "cable --nets: no cable line"
expect_status 0 cable --wireviz PC-compatible dial-up
grep -q '^connectors:' "$E2E_TMP/cli.out" || e2e_fail "cable --wireviz: no connectors"
expect_status 1 cable braille letter-quality
expect_status 2 cable computer dial-up
grep -qF 'matches' "$E2E_TMP/cli.err" || e2e_fail "several matches not listed"
expect_status 2 cable --bogus 1 2
expect_status 2 frob
head -c 1000 "$E2E_SOURCE/data/database.dat" > damaged.dat
expect_status 2 list --database damaged.dat
grep -qF 'damaged.dat' "$E2E_TMP/cli.err" || e2e_fail "the damaged file is not named"
rm database.dat
expect_status 2 list
grep -qF 'database.dat' "$E2E_TMP/cli.err" || e2e_fail "the missing file is not named"
exit 0
