#!/bin/bash
# The loopback plug in a real terminal: L on the device display shows the
# plug for the device, L there steps its connector, P prints the page
# harnex-cli loopback prints, and any other key returns to the display.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

harnex=$E2E_BUILD/harnex
cli=$E2E_BUILD/harnex-cli
e2e_need_built harnex harnex-cli

work=$E2E_TMP/work
e2e_copy_data "$work"
# A PC port with the whole handshake, RI included: DB25 or DE-9 only.
e2e_record "Able Computers" "Bench PC" COM1 C01 "" "" "" \
    2:TD:F 3:RD:T 4:RTS:F 5:CTS:T 6:DSR:T 7:SG:N 8:DCD:T 20:DTR:F 22:RI:T > "$work/database.dat"

# A stand-in spooler first on the PATH: nothing is printed for real.
spool=$E2E_TMP/spool
mkdir -p "$spool"
printf '#!/bin/sh\ncat > "%s"\n' "$E2E_TMP/printed.txt" > "$spool/lp"
chmod +x "$spool/lp"

e2e_start -d "$work" -- env PATH="$spool:$PATH" "$harnex"
e2e_to_main_menu

e2e_type 1
e2e_wait_for "Please select the device to display:"
e2e_wait_for "Bench PC"
e2e_send Enter
e2e_wait_for "COMPANY: Able Computers"
e2e_expect "E edits this device, Del deletes it, L shows its loopback plug."

e2e_type l
e2e_wait_for "loopback plug"
[ "$(e2e_row 0)" = "Device: Able Computers" ] || e2e_fail "first row: '$(e2e_row 0)'"
[ "$(e2e_row 4)" = "$(printf '%21s%s' '' 'loopback plug')" ] || e2e_fail "title: '$(e2e_row 4)'"
e2e_expect "$(printf '%22s' '')4 ───────────────────────── 5"
e2e_expect "$(printf '%21s' '')20 ───────────────────────┬─ 6"
e2e_expect "20 (DTR) turns on 6 (DSR), 8 (DCD) and 22 (RI)."
closing="Press P to print this plug, L for its connector, or any other key to return."
e2e_expect "$closing"

# L gives the DE-9 numbers, which P prints as harnex-cli does.
e2e_type L
e2e_wait_for "Plug: DE-9 (EIA-574)."
e2e_expect "$(printf '%22s' '')7 ───────────────────────── 8"
e2e_type p
e2e_wait_for "Sent to the printer."
"$cli" loopback --database "$work/database.dat" --kind de9 "Bench PC" > "$E2E_TMP/page.txt" ||
    e2e_fail "harnex-cli loopback failed"
cmp -s "$E2E_TMP/printed.txt" "$E2E_TMP/page.txt" ||
    e2e_fail "the printed page is not harnex-cli's: $(diff "$E2E_TMP/printed.txt" "$E2E_TMP/page.txt")"

# The port fits no RJ45: the next L is DB25 again.
e2e_type L
e2e_wait_gone "Plug: DE-9 (EIA-574)."
e2e_expect "$(printf '%22s' '')4 ───────────────────────── 5"

# Any other key returns to the display, and the display's keys work again.
e2e_type x
e2e_wait_for "COMPANY: Able Computers"
e2e_expect_not "Device: Able Computers"
e2e_send Escape
e2e_wait_for "Main Menu"
e2e_send Escape
e2e_expect_exit 0
