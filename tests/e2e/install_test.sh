#!/bin/bash
# The installed program: cmake --install puts the launcher, the program, the
# data and the manual page under a prefix; the launcher runs from any folder,
# prepares the working folder on first use and never overwrites the
# database.dat a user has there.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

e2e_need_built harnex
prefix=$E2E_TMP/prefix
cmake --install "$E2E_BUILD" --prefix "$prefix" >/dev/null || e2e_fail "cmake --install failed"
for file in bin/harnex libexec/harnex/harnex share/harnex/database.dat share/harnex/hookup.x \
            share/man/man1/harnex.1; do
    [ -e "$prefix/$file" ] || e2e_fail "not installed: $file"
done
[ ! -e "$prefix/share/harnex/hookup.nets" ] || e2e_fail "a source file was installed"

export XDG_DATA_HOME=$E2E_TMP/xdg
work=$XDG_DATA_HOME/harnex

e2e_start -d / -- "$prefix/bin/harnex"
e2e_wait_for "Cable Designer"
e2e_send Enter
e2e_send Enter
e2e_wait_for "Main Menu"
e2e_send Escape
e2e_expect_exit 0
cmp -s "$work/database.dat" "$prefix/share/harnex/database.dat" || e2e_fail "database.dat not copied"
[ -e "$work/blurbs.x" ] || e2e_fail "the data files were not copied"

# A database the user changed stays as it is on the next start.
printf 'user data' >> "$work/database.dat"
before=$(md5sum < "$work/database.dat")
e2e_start -d / -- "$prefix/bin/harnex"
e2e_wait_for "Cable Designer"
e2e_send Enter
e2e_send Enter
e2e_wait_for "Main Menu"
e2e_send F10
e2e_expect_exit 0
[ "$(md5sum < "$work/database.dat")" = "$before" ] || e2e_fail "database.dat was overwritten"
echo "install: ok"
