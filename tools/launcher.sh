#!/bin/sh
# harnex: prepares the user's working folder from the shipped files, then
# starts the full-screen program in it (no arguments) or the command-line
# companion with the given arguments (harnex SUBCOMMAND ...).
#
# The program reads its files by bare name from its current folder, so the
# shipped files are copied there: the texts whenever they have changed,
# database.dat only when the folder has none. Nothing here ever writes over
# a database.dat in the working folder; when the shipped starter database
# is newer than the user's, that is said once, on standard error.
set -eu

prefix=$(dirname "$(dirname "$(readlink -f "$0")")")
shipped=${HARNEX_DATA:-$prefix/share/harnex-shipped}
program=${HARNEX_PROGRAM:-$prefix/libexec/harnex/harnex}
cli=${HARNEX_CLI:-$prefix/libexec/harnex/harnex-cli}
work=${XDG_DATA_HOME:-$HOME/.local/share}/harnex

# The starter database goes in under a temporary name and is then linked to
# its own: the link fails when a database.dat has appeared meanwhile (from a
# launcher started at the same time), which then stays as it is.
copy_starter_database() {
  database=$work/database.dat
  if present "$database"; then return 0; fi
  copy=$(mktemp "$work/.database.dat.XXXXXX")
  cp "$shipped/database.dat" "$copy"
  # Where hard links cannot be made, a rename in its place.
  if ! ln "$copy" "$database" 2>/dev/null && ! present "$database"; then
    mv "$copy" "$database"
  fi
  rm -f "$copy"
}

# Whether the path names anything, a dangling symbolic link included.
present() { [ -e "$1" ] || [ -L "$1" ]; }

# Tells once for each starter database (the marker keeps its checksum) that
# it is newer than the user's, which is left alone.
report_newer_starter() {
  starter=$shipped/database.dat
  database=$work/database.dat
  marker=$work/.starter-reported
  newer=$(find "$starter" -prune -newer "$database" 2>/dev/null)
  if [ -z "$newer" ] || cmp -s "$starter" "$database"; then return 0; fi
  sum=$(cksum < "$starter")
  if [ "$(cat "$marker" 2>/dev/null)" = "$sum" ]; then return 0; fi
  echo "harnex: kept $database; the newer starter database is $starter" >&2
  echo "$sum" > "$marker"
}

prepare_working_folder() {
  mkdir -p "$work"
  for file in "$shipped"/*; do
    [ -f "$file" ] || continue
    name=$(basename "$file")
    case "$name" in
      database.dat) copy_starter_database; report_newer_starter ;;
      *.nets|devices.txt) ;;
      *) cmp -s "$file" "$work/$name" || cp "$file" "$work/$name" ;;
    esac
  done
}

if [ $# -eq 0 ]; then needed=$program; else needed=$cli; fi
if [ ! -f "$shipped/database.dat" ] || [ ! -x "$needed" ]; then
  echo "harnex: the installation is incomplete ($shipped, $needed)" >&2
  exit 1
fi
prepare_working_folder
if [ $# -gt 0 ]; then
  exec "$cli" --home "$work" "$@"
fi
cd "$work"
exec "$program"
