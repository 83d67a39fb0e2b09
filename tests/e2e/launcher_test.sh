#!/bin/bash
# The launcher and the full-screen program on the command line: launchers
# started together on a new working folder all succeed and leave it
# complete; every file is flushed before it is put in place, and the folder
# after; an empty database.dat (a power cut after the first copy) is
# replaced by the starter database, but not one that a program put there
# meanwhile; the user's database.dat is made as any new file of theirs
# (0666 less the umask); -h, --help and --version are answered on standard
# output with status 0, other options refused with status 2 and the usage
# on standard error; a subcommand's options, and --home before it, go to
# the command-line companion.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

harnex=$E2E_BUILD/harnex
e2e_need_built harnex
launcher=$E2E_SOURCE/tools/launcher.sh
shipped=$E2E_TMP/shipped
e2e_copy_data "$shipped"
export HARNEX_DATA=$shipped HARNEX_PROGRAM=/bin/true HARNEX_CLI=/bin/true

# folder_complete WORK: every shipped file is in WORK as shipped, the
# starter's checksum recorded, and nothing half done left behind.
folder_complete() {
    local file
    for file in "$shipped"/*; do
        cmp -s "$file" "$1/$(basename "$file")" || e2e_fail "$1: $(basename "$file") is not as shipped"
    done
    [ "$(cat "$1/.database.dat.starter")" = "$(cksum < "$shipped/database.dat")" ] ||
        e2e_fail "$1: the starter's checksum is not recorded"
    # The shipped files and the record, nothing else.
    [ "$(find "$1" -mindepth 1 | wc -l)" = $(($(find "$shipped" -type f | wc -l) + 1)) ] ||
        e2e_fail "$1: left behind: $(find "$1" -name '.*' ! -name .database.dat.starter)"
}

# Eight launchers at once on a new working folder, again and again.
rounds=${LAUNCHER_ROUNDS:-10}
for ((round = 1; round <= rounds; round++)); do
    home=$E2E_TMP/together/$round
    pids=()
    for ((i = 0; i < 8; i++)); do
        XDG_DATA_HOME=$home "$launcher" 2> "$E2E_TMP/launcher.$i" &
        pids+=($!)
    done
    for i in "${!pids[@]}"; do
        wait "${pids[$i]}" || e2e_fail "round $round: a launcher failed: $(cat "$E2E_TMP/launcher.$i")"
        [ ! -s "$E2E_TMP/launcher.$i" ] || e2e_fail "round $round: $(cat "$E2E_TMP/launcher.$i")"
    done
    folder_complete "$home/harnex"
done

# The order of the system calls on a new working folder, traced: each file
# is flushed under its temporary name before that is renamed or linked to
# its own, and the folder is flushed after the last of them.
home=$(readlink -f "$E2E_TMP")/traced
if ! strace -o /dev/null true 2>/dev/null; then
    echo "strace cannot trace here: the flush order is not checked" >&2
else
    XDG_DATA_HOME=$home strace -f -y -qq -o "$E2E_TMP/trace" \
        -e trace=fsync,fdatasync,link,linkat,rename,renameat,renameat2 "$launcher" ||
        e2e_fail "the traced launcher failed"
    folder_complete "$home/harnex"
    problems=$(awk -v folder="$home/harnex" '
        /fsync\(|fdatasync\(/ && / = 0$/ {
            if (match($0, /<[^>]*>/)) flushed[substr($0, RSTART + 1, RLENGTH - 2)] = NR
        }
        /(rename|link)(at2?)?\(/ && / = 0$/ {
            split($0, quoted, "\"")
            if (!(quoted[2] in flushed)) print "put in place unflushed: " quoted[2]
            placed++
            last = NR
        }
        END {
            if (placed < 2) print "only " placed " files put in place"
            if (!(folder in flushed) || flushed[folder] < last) print "the folder was not flushed after them"
        }' "$E2E_TMP/trace")
    [ -z "$problems" ] || e2e_fail "$problems"
fi

# An empty database.dat, as a power cut after an unflushed first copy left
# it, counts as none: the starter database replaces it. One that a program
# put in its place while it held the lock on it stays.
home=$E2E_TMP/empty
mkdir -p "$home/harnex" && : > "$home/harnex/database.dat"
XDG_DATA_HOME=$home "$launcher" || e2e_fail "the launcher failed on an empty database.dat"
folder_complete "$home/harnex"
rm "$home/harnex/.database.dat.starter" && : > "$home/harnex/database.dat"
printf 'a device\n' > "$E2E_TMP/stored"
(
    exec 9< "$home/harnex/database.dat"
    flock 9
    : > "$E2E_TMP/locked"
    # Long enough for the launcher to come to the lock.
    sleep 1
    mv "$E2E_TMP/stored" "$home/harnex/database.dat"
    : > "$E2E_TMP/stored-then-unlocked"
) &
holder=$!
waited=0
until [ -e "$E2E_TMP/locked" ]; do e2e_sleep_step waited || e2e_fail "the lock was not taken"; done
XDG_DATA_HOME=$home "$launcher" || e2e_fail "the launcher failed on a locked empty database.dat"
[ -e "$E2E_TMP/stored-then-unlocked" ] || e2e_fail "the launcher did not wait for the lock"
wait "$holder"
[ "$(cat "$home/harnex/database.dat")" = "a device" ] || e2e_fail "the launcher replaced a database stored meanwhile"
[ -z "$(find "$home/harnex" -name '.database.dat.[0-9]*')" ] || e2e_fail "the copy was left behind"

# The new database.dat under each umask; the texts as shipped.
for mask in 022 002 077; do
    home=$E2E_TMP/umask-$mask
    (umask "$mask" && XDG_DATA_HOME=$home "$launcher") || e2e_fail "the launcher failed under umask $mask"
    mode=$(stat -c %a "$home/harnex/database.dat")
    [ "$mode" = "$(printf '%o' $((0666 & ~0$mask)))" ] ||
        e2e_fail "under umask $mask database.dat has mode $mode"
done

# Options: the program's and the launcher's, each with its status and the
# stream its text goes to. "harnex 1.03" is the version in CMakeLists.txt.
export HARNEX_PROGRAM=$harnex XDG_DATA_HOME=$E2E_TMP/options
usage_line="usage: harnex [-h | --help | --version]"
launcher_usage="usage: harnex [SUBCOMMAND [ARGUMENT...]]"
while IFS='|' read -r command arguments status stream first_line; do
    read -r -a words <<< "$arguments"
    case $command in
        program) run=("$harnex") ;;
        launcher) run=("$launcher") ;;
    esac
    "${run[@]}" "${words[@]}" > "$E2E_TMP/out" 2> "$E2E_TMP/err" < /dev/null
    got=$?
    [ "$got" = "$status" ] || e2e_fail "$command $arguments: status $got, expected $status"
    other=err
    [ "$stream" = out ] || other=out
    case $first_line in
        PROGRAM-USAGE) first_line=$usage_line ;;
        LAUNCHER-USAGE) first_line=$launcher_usage ;;
    esac
    [ "$(head -n 1 "$E2E_TMP/$stream")" = "$first_line" ] ||
        e2e_fail "$command $arguments: $stream begins: $(head -n 1 "$E2E_TMP/$stream")"
    [ ! -s "$E2E_TMP/$other" ] || e2e_fail "$command $arguments: std$other has: $(cat "$E2E_TMP/$other")"
done <<'EOF'
program|-h|0|out|PROGRAM-USAGE
program|--help|0|out|PROGRAM-USAGE
program|--version|0|out|harnex 1.03
program|--verbose|2|err|harnex: unknown argument '--verbose'
program|list|2|err|harnex: unknown argument 'list'
program|--help extra|2|err|harnex: unknown argument 'extra'
launcher|-h|0|out|LAUNCHER-USAGE
launcher|--help|0|out|LAUNCHER-USAGE
launcher|--version|0|out|harnex 1.03
launcher|--verbose|2|err|harnex: unknown option '--verbose'
EOF
"$harnex" -x 2>&1 | sed -n 2p | grep -qxF "$usage_line" || e2e_fail "the refusal has no usage line"
[ ! -e "$XDG_DATA_HOME/harnex" ] || e2e_fail "an option made the working folder"

# A subcommand's --help goes to the companion, which a stand-in records.
printf '#!/bin/sh\nfor argument in "$@"; do echo "[$argument]"; done\n' > "$E2E_TMP/cli"
chmod +x "$E2E_TMP/cli"
called=$(HARNEX_CLI=$E2E_TMP/cli "$launcher" import --help) || e2e_fail "harnex import --help failed"
[ "$called" = "[--home]"$'\n'"[$XDG_DATA_HOME/harnex]"$'\n'"[import]"$'\n'"[--help]" ] ||
    e2e_fail "the companion was called as: $called"

# --home DIR before the subcommand goes to the companion as given, for the
# database of DIR; the working folder is not made.
called=$(HARNEX_CLI=$E2E_TMP/cli XDG_DATA_HOME=$E2E_TMP/home-option "$launcher" --home "$E2E_TMP/mine" list) ||
    e2e_fail "harnex --home DIR list failed"
[ "$called" = "[--home]"$'\n'"[$E2E_TMP/mine]"$'\n'"[list]" ] || e2e_fail "the companion was called as: $called"
[ ! -e "$E2E_TMP/home-option" ] || e2e_fail "harnex --home DIR made the working folder"
