#!/bin/bash
# The installed program: cmake --install puts the launcher, the programs,
# the shipped files and the manual page under a prefix; the launcher runs
# from any folder, prepares the working folder on first use, never writes
# over the database.dat a user has there (not when installing again, not
# when the starter database changes, also through ./run.sh), says once that
# the starter database is another than the one it copied, and hands
# arguments to the command-line companion; ./run.sh asks the build each
# time and runs the companion in the folder it was started from.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

e2e_need_built harnex

# A home whose data home is the prefix's share folder, as with the README's
# --prefix ~/.local: the working folder is PREFIX/share/harnex.
export HOME=$E2E_TMP/home
unset XDG_DATA_HOME
prefix=$HOME/.local
work=$prefix/share/harnex
shipped=$prefix/share/harnex-shipped

install_harnex() {
    cmake --install "$E2E_BUILD" --prefix "$prefix" >/dev/null || e2e_fail "cmake --install failed"
}

install_harnex
for file in bin/harnex libexec/harnex/harnex share/harnex-shipped/database.dat \
            share/harnex-shipped/hookup.x share/man/man1/harnex.1; do
    [ -e "$prefix/$file" ] || e2e_fail "not installed: $file"
done
[ ! -e "$shipped/hookup.nets" ] || e2e_fail "a source file was installed"
[ ! -e "$work" ] || e2e_fail "the install wrote into the working folder"

# The first start copies the shipped files; a device entered is stored in
# the working folder.
e2e_start -d / -- "$prefix/bin/harnex"
e2e_to_main_menu
cmp -s "$work/database.dat" "$shipped/database.dat" || e2e_fail "database.dat not copied"
[ -e "$work/blurbs.x" ] || e2e_fail "the data files were not copied"
e2e_enter_printer "Aardvark Install" "Kept printer"
e2e_field y
e2e_wait_for "Main Menu"
e2e_send F10
e2e_expect_exit 0
grep -q "Aardvark Install" "$work/database.dat" || e2e_fail "the device was not stored"
entered=$(md5sum < "$work/database.dat")

# Installing again, and starting again, keep the device.
install_harnex
[ "$(md5sum < "$work/database.dat")" = "$entered" ] || e2e_fail "the second install replaced database.dat"
e2e_start -d / -- "$prefix/bin/harnex"
e2e_to_main_menu
e2e_send F10
e2e_expect_exit 0
[ "$(md5sum < "$work/database.dat")" = "$entered" ] || e2e_fail "the launcher replaced database.dat"

# Arguments go to the command-line companion (a stand-in that records how
# it was called), in the caller's folder, with the working folder prepared.
cat > "$prefix/libexec/harnex/harnex-cli" <<'EOF'
#!/bin/sh
{ pwd; for argument in "$@"; do echo "[$argument]"; done; } > "$CLI_RECORD"
EOF
chmod +x "$prefix/libexec/harnex/harnex-cli"
export CLI_RECORD=$E2E_TMP/cli.record
mkdir -p "$E2E_TMP/caller"
rm -f "$work/blurbs.x"
(cd "$E2E_TMP/caller" && "$prefix/bin/harnex" export "my devices.csv") 2> "$E2E_TMP/stderr" ||
    e2e_fail "harnex export failed: $(cat "$E2E_TMP/stderr")"
[ "$(cat "$CLI_RECORD")" = "$E2E_TMP/caller"$'\n'"[--home]"$'\n'"[$work]"$'\n'"[export]"$'\n'"[my devices.csv]" ] ||
    e2e_fail "the companion was called as: $(cat "$CLI_RECORD")"
[ -e "$work/blurbs.x" ] || e2e_fail "the working folder was not prepared for the companion"
[ ! -s "$E2E_TMP/stderr" ] || e2e_fail "unexpected message: $(cat "$E2E_TMP/stderr")"
HARNEX_CLI=/bin/false "$prefix/bin/harnex" list && e2e_fail "HARNEX_CLI was not used"
rm "$prefix/libexec/harnex/harnex-cli"
message=$("$prefix/bin/harnex" list 2>&1) && e2e_fail "harnex list ran without the companion"
[ "$message" = "harnex: the installation is incomplete ($prefix/share/harnex-shipped, $prefix/libexec/harnex/harnex-cli)" ] ||
    e2e_fail "message: $message"

# A starter database other than the one the user's was copied from (a later
# version installed) is reported once, on the launcher's standard error,
# and not copied; the same starter again, however new its file, is not.
notice="harnex: kept $work/database.dat; the newer starter database is $prefix/share/harnex-shipped/database.dat"
other_starter() {
    cat "$shipped/database.dat" "$shipped/database.dat" > "$E2E_TMP/starter" &&
        mv "$E2E_TMP/starter" "$shipped/database.dat" || e2e_fail "cannot change the starter database"
}
# launcher_says: what the launcher writes on standard error before the
# program (its standard output discarded).
# shellcheck disable=SC2069
launcher_says() { HARNEX_PROGRAM=/bin/true "$prefix/bin/harnex" 2>&1 >/dev/null; }
touch -d "+1 minute" "$shipped/database.dat"
[ -z "$(launcher_says)" ] || e2e_fail "the notice came for the starter database already copied"
[ "$(cat "$work/.database.dat.starter")" = "$(cksum < "$shipped/database.dat")" ] ||
    e2e_fail "the starter database's checksum was not recorded"
other_starter
touch -d "-1 day" "$shipped/database.dat"
[ "$(launcher_says)" = "$notice" ] || e2e_fail "no notice of another starter database: $(launcher_says)"
[ -z "$(launcher_says)" ] || e2e_fail "the notice came twice"
[ "$(md5sum < "$work/database.dat")" = "$entered" ] || e2e_fail "the other starter replaced database.dat"
other_starter
[ "$(launcher_says)" = "$notice" ] || e2e_fail "a second other starter database was not reported"
cp "$work/database.dat" "$E2E_TMP/user.dat"

# A working folder from before the checksum was recorded: a starter newer
# than the user's database and not the same is reported once, the same
# one is not.
rm "$work/.database.dat.starter"
cp "$shipped/database.dat" "$work/database.dat" && touch -d "+3 minutes" "$shipped/database.dat"
[ -z "$(launcher_says)" ] || e2e_fail "the notice came for the same database"
rm "$work/.database.dat.starter"
cp "$E2E_TMP/user.dat" "$work/database.dat" && touch -d "+4 minutes" "$shipped/database.dat"
[ "$(launcher_says)" = "$notice" ] || e2e_fail "no notice for a folder without a record: $(launcher_says)"
[ -z "$(launcher_says)" ] || e2e_fail "the notice came twice for a folder without a record"

# ./run.sh, in a copy of the repository whose starter database then changes
# as a git pull would change it: the user's devices stay, the notice comes
# once. The copy has the program built from these sources; cmake is a
# stand-in that records how it was called, which shows that ./run.sh asks
# the build every time (the build decides what changed).
repository=$E2E_TMP/repository
mkdir -p "$repository/build" "$E2E_TMP/stand-ins"
cp -a "$E2E_SOURCE"/{run.sh,CMakeLists.txt,src,tools,data} "$repository"/ || e2e_fail "cannot copy the repository"
cp "$E2E_BUILD/harnex" "$repository/build/" || e2e_fail "cannot copy the program"
cmake_record=$E2E_TMP/cmake.record
printf '#!/bin/sh\necho "$*" >> "%s"\n' "$cmake_record" > "$E2E_TMP/stand-ins/cmake"
chmod +x "$E2E_TMP/stand-ins/cmake"
export PATH=$E2E_TMP/stand-ins:$PATH
export XDG_DATA_HOME=$E2E_TMP/run-home
run_work=$XDG_DATA_HOME/harnex
e2e_start -d / -- "$repository/run.sh"
e2e_to_main_menu
e2e_send F10
e2e_expect_exit 0
cp "$E2E_TMP/user.dat" "$run_work/database.dat"
before=$(md5sum < "$run_work/database.dat")
cat "$repository/data/database.dat" "$repository/data/database.dat" > "$E2E_TMP/pulled" &&
    mv "$E2E_TMP/pulled" "$repository/data/database.dat" &&
    touch -d "+1 minute" "$repository/data/database.dat" || e2e_fail "cannot change the starter database"
run_notice="harnex: kept $run_work/database.dat; the newer starter database is $repository/data/database.dat"
for run in first second; do
    e2e_start -d / -- "$repository/run.sh"
    e2e_to_main_menu
    e2e_send F10
    e2e_expect_exit 0
    count=$(e2e_capture -J -S - | grep -cxF "$run_notice")
    case $run in
        first) [ "$count" = 1 ] || e2e_fail "./run.sh showed the notice $count times" ;;
        second) [ "$count" = 0 ] || e2e_fail "./run.sh showed the notice again" ;;
    esac
    [ "$(md5sum < "$run_work/database.dat")" = "$before" ] || e2e_fail "./run.sh replaced database.dat"
done
# Each run builds both programs, so that cmake --install works after it.
build_line="--build $repository/build -j$(nproc) --target harnex harnex-cli"
builds=$(grep -cxF -- "$build_line" "$cmake_record")
[ "$builds" = 3 ] || e2e_fail "./run.sh ran the build $builds times in 3 runs: $(cat "$cmake_record")"

# ./run.sh SUBCOMMAND runs the companion in the folder it was started from,
# so that a file name given there is found (a stand-in records the call).
printf '#!/bin/sh\n{ pwd; for argument in "$@"; do echo "[$argument]"; done; } > "$CLI_RECORD"\n' \
    > "$repository/build/harnex-cli"
chmod +x "$repository/build/harnex-cli"
mkdir -p "$E2E_TMP/elsewhere"
(cd "$E2E_TMP/elsewhere" && "$repository/run.sh" import "my devices.txt") 2> "$E2E_TMP/stderr" ||
    e2e_fail "./run.sh import failed: $(cat "$E2E_TMP/stderr")"
[ "$(cat "$CLI_RECORD")" = "$E2E_TMP/elsewhere"$'\n'"[--home]"$'\n'"[$run_work]"$'\n'"[import]"$'\n'"[my devices.txt]" ] ||
    e2e_fail "./run.sh called the companion as: $(cat "$CLI_RECORD")"
[ "$(grep -cxF -- "$build_line" "$cmake_record")" = 4 ] ||
    e2e_fail "./run.sh did not build for the companion: $(cat "$cmake_record")"
