#!/bin/bash
# Key decoding on a real terminal: keyview shows the code of every key it
# reads. Run under terminal descriptions with the Ctrl+arrow capabilities
# (tmux-256color, xterm-256color) and one without them (screen).
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

keyview=$E2E_BUILD/tools/keyview
e2e_need_built tools/keyview

# tmux key name and the key code it must give.
keys=(
    Up 30 Down 31 Left 29 Right 28
    Home 200 End 201 PPage 202 NPage 203 IC 206 DC 207
    C-Home 204 C-End 205 C-Right 208 C-Left 209
    F1 210 F2 211 F3 212 F4 213 F5 214 F6 215 F7 216 F8 217 F9 218 F10 219
    Enter 13 C-j 10 BSpace 8 C-h 8 Tab 9 C-c 3 C-z 26
    M-x 255 M-Enter 255 S-Up 255 S-F1 255 F12 255 a 97
)

count=0
# expect_key CODE: keyview shows the next key as CODE.
expect_key() {
    count=$((count + 1))
    e2e_wait_for "#$count $1 " 5
}

for term in tmux-256color xterm-256color screen; do
    infocmp "$term" >/dev/null 2>&1 ||
        e2e_fail "no terminfo entry for $term (install ncurses-base and ncurses-term)"
    e2e_start -t "$term" -- "$keyview"
    e2e_wait_for "Key codes"
    count=0
    for ((i = 0; i < ${#keys[@]}; i += 2)); do
        e2e_send "${keys[i]}"
        expect_key "${keys[i + 1]}" || exit 1
    done
    # The byte 127 and a code page 437 letter typed in UTF-8.
    e2e_send_hex 7f
    expect_key 8
    e2e_type "é"
    expect_key 130
    # Esc on its own, and nothing left behind by it; Esc twice ends.
    e2e_send Escape
    expect_key 27
    e2e_type b
    expect_key 98
    e2e_send Escape
    expect_key 27
    e2e_send Escape
    e2e_expect_exit 0
done
