#!/bin/bash
# Devices in a real terminal: choice 1 lists the fixture database, a letter
# jumps to a company, Enter shows its record with help on F1; start-up is
# refused without database.dat.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

harnex=$E2E_BUILD/harnex
make_index=$E2E_BUILD/tools/make_index
e2e_need_built harnex tools/make_index

work=$E2E_TMP/work
mkdir -p "$work"
e2e_crlf > "$work/blurbs.txt" <<'TEXT'
Fixture blurb
..
.begin BLURB01
Body of the blurb
.BLURB01
TEXT
"$make_index" "$work/blurbs.txt" >/dev/null || e2e_fail "make_index failed"
echo "Device display fixture help" | e2e_crlf > "$work/product.hlp"

{
    note="Fixture note"
    e2e_record "Able Computers" "Able One" "Serial A" C01 "" YES "$note" 2:TD:F 3:RD:T 7:SG:N
    e2e_record "Baker Modems" "Baker 2400" DB25 C04 "" YES "$note" 2:TD:T 3:RD:F 7:SG:N 8:DCD:F
    e2e_record "Charlie Printers" "Charlie LQ" Serial P13 "" YES "$note" \
        2:TD:F 3:RD:T 7:SG:N 20:DTR:F
} > "$work/database.dat"
[ "$(stat -c %s "$work/database.dat")" = 1116 ] || e2e_fail "fixture database is not 3 records"

e2e_start -d "$work" -- "$harnex"
e2e_wait_for "1.03"
e2e_send Space
e2e_wait_for "Body of the blurb"
e2e_send Space
e2e_wait_for "Main Menu"

e2e_type 1
e2e_wait_for "Please select the device to display:"
e2e_expect "Able Computers             Able One                        Port: Serial A"
e2e_expect "Charlie Printers           Charlie LQ                      Port: Serial"
e2e_type c
e2e_send Enter
e2e_wait_for "COMPANY: Charlie Printers"
e2e_expect "PORT: Serial                PIN CONFIG: P13"
e2e_expect "PIN  2:TD   Transmit Data          FROM"
e2e_expect "PIN 20:DTR  Data Terminal Ready    FROM"
e2e_expect "FLOW CTRL:             XON: YES  ACK: NO"
e2e_send F1
e2e_wait_for "Device display fixture help"
e2e_send Space
e2e_wait_for "Press F1 for help or any other key when done..."
e2e_expect "COMPANY: Charlie Printers"
e2e_send Space
e2e_wait_for "Main Menu"
e2e_send Escape
e2e_expect_exit 0

# Without database.dat the program ends; the message stays readable.
rm "$work/database.dat"
e2e_start -d "$work" -- "$harnex"
e2e_wait_for "1.03"
e2e_send Space
e2e_send Space
e2e_expect_exit 1
e2e_expect "The data file does not seem to be present.  Please contact your"
e2e_expect "dealer."
