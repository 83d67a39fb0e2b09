#!/bin/sh
# harnex: prepares the user's working folder from the shipped files, then
# starts the full-screen program in it (no arguments) or the command-line
# companion with the given arguments (harnex SUBCOMMAND ...).
#
# The program reads its files by bare name from its current folder, so the
# shipped files are copied there: the texts whenever they have changed,
# database.dat only when the folder has none, or one of no bytes (as a power
# cut just after the first copy can leave it). Nothing here ever writes over
# a database.dat that holds anything; when the shipped starter database
# differs from the one the user's was copied from, that is said once, on
# standard error.
#
# Launchers started together on a new working folder are safe: every file
# is copied under a name of its own in the folder, flushed to the disk and
# renamed into place, so that a program never finds a file half copied, and
# database.dat is linked into place, which never replaces one that is
# there; the folder is flushed after.
set -eu

prefix=$(dirname "$(dirname "$(readlink -f "$0")")")
shipped=${HARNEX_DATA:-$prefix/share/harnex-shipped}
program=${HARNEX_PROGRAM:-$prefix/libexec/harnex/harnex}
cli=${HARNEX_CLI:-$prefix/libexec/harnex/harnex-cli}
work=${XDG_DATA_HOME:-$HOME/.local/share}/harnex
database=$work/database.dat
starter=$shipped/database.dat
# The checksum of the starter database that database.dat was copied from,
# or that was last reported as differing from it.
starter_record=$work/.database.dat.starter

usage() {
  cat <<EOF
usage: harnex [SUBCOMMAND [ARGUMENT...]]
       harnex --home DIR SUBCOMMAND [ARGUMENT...]
       harnex -h | --help | --version

With no arguments, starts the full-screen program in the working folder,
$work, prepared from the shipped files.
With a subcommand, runs the command-line companion in the current folder
on the database of the working folder (with --home, of DIR); harnex
SUBCOMMAND --help tells about one, and man harnex about them all.
EOF
}

# Whether the path names anything, a dangling symbolic link included.
present() { [ -e "$1" ] || [ -L "$1" ]; }

# Set once a file has been put in place, for the flush of the folder.
placed=

# install_file SOURCE TARGET: copies SOURCE in under a temporary name beside
# TARGET, flushes it to the disk, then renames it over TARGET.
install_file() {
  partial=$work/.$(basename "$2").$$
  if ! cp "$1" "$partial" || ! sync "$partial" || ! mv -f "$partial" "$2"; then
    rm -f "$partial"
    exit 1
  fi
  placed=1
}

# record_starter: keeps the checksum of the shipped starter database.
record_starter() {
  record_partial=$starter_record.$$
  if ! cksum < "$starter" > "$record_partial" || ! sync "$record_partial" ||
     ! mv -f "$record_partial" "$starter_record"; then
    rm -f "$record_partial"
    exit 1
  fi
  placed=1
}

# copy_starter: a flushed copy of the starter database under a temporary
# name, made as any new file of the user's (0666 less the umask).
copy_starter() {
  copy=$work/.database.dat.$$
  rm -f "$copy"
  if ! cat "$starter" > "$copy" || ! sync "$copy"; then
    rm -f "$copy"
    exit 1
  fi
}

# Whether database.dat is a regular file of no bytes.
empty_database() { [ -f "$database" ] && [ ! -L "$database" ] && [ ! -s "$database" ]; }

# copy_starter_database: a copy of the starter database goes in under a
# temporary name and is then linked to its own: the link fails when a
# database.dat has appeared meanwhile (from a launcher started at the same
# time), which then stays as it is. An empty database.dat counts as none.
copy_starter_database() {
  if empty_database; then
    replace_empty_database
    return 0
  fi
  if present "$database"; then return 0; fi
  copy_starter
  # Where hard links cannot be made, a rename that does not replace.
  if ln "$copy" "$database" 2>/dev/null || mv -n "$copy" "$database" 2>/dev/null; then
    placed=1
    record_starter
  fi
  rm -f "$copy"
}

# replace_empty_database: renames the copy over the empty database.dat
# under the lock that the program takes for a change of it, and only while
# the name still stands for that file and it is still empty: a database
# that a program or another launcher put there meanwhile stays. A lock
# held for more than 10 seconds leaves the empty file as it is.
replace_empty_database() {
  copy_starter
  if { flock -w 10 9 && [ /dev/fd/9 -ef "$database" ] && [ ! -s /dev/fd/9 ] &&
       mv -f "$copy" "$database"; } 9< "$database"; then
    placed=1
    record_starter
  fi
  rm -f "$copy"
}

# report_other_starter: tells once that the shipped starter database is not
# the one the user's was copied from (a later version installed, or a git
# pull for ./run.sh); the user's is left alone. Without a record (a working
# folder from before records were kept) the starter counts as another one
# when it is newer than the user's database, not the same, and not the one
# last reported by name in .starter-reported, as launchers then did.
report_other_starter() {
  sum=$(cksum < "$starter")
  if [ -f "$starter_record" ]; then
    [ "$(cat "$starter_record")" != "$sum" ] || return 0
  elif [ -z "$(find "$starter" -prune -newer "$database" 2>/dev/null)" ] || cmp -s "$starter" "$database" ||
       [ "$(cat "$work/.starter-reported" 2>/dev/null)" = "$sum" ]; then
    record_starter
    return 0
  fi
  echo "harnex: kept $database; the newer starter database is $starter" >&2
  record_starter
}

prepare_working_folder() {
  mkdir -p "$work"
  for file in "$shipped"/*; do
    [ -f "$file" ] || continue
    name=$(basename "$file")
    case "$name" in
      database.dat) copy_starter_database; report_other_starter ;;
      *.nets|devices.txt) ;;
      *) cmp -s "$file" "$work/$name" || install_file "$file" "$work/$name" ;;
    esac
  done
  # The new names on the disk too, once the files they name are.
  if [ -n "$placed" ]; then sync "$work"; fi
}

# need PROGRAM: ends the launcher when the installation lacks the program
# or the shipped files.
need() {
  if [ ! -f "$starter" ] || [ ! -x "$1" ]; then
    echo "harnex: the installation is incomplete ($shipped, $1)" >&2
    exit 1
  fi
}

if [ $# -eq 0 ]; then
  need "$program"
  prepare_working_folder
  cd "$work"
  exec "$program"
fi
case $1 in
  -h | --help)
    usage
    exit 0 ;;
  --home)
    # The companion on the database of the folder given; the working
    # folder is not used.
    need "$cli"
    exec "$cli" "$@" ;;
  --version)
    need "$program"
    exec "$program" --version ;;
  -*)
    echo "harnex: unknown option '$1'" >&2
    usage | head -n 3 >&2
    exit 2 ;;
  *)
    need "$cli"
    prepare_working_folder
    exec "$cli" --home "$work" "$@" ;;
esac
