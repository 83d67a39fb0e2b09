#!/bin/sh
# harnex: prepares the user's working folder and starts the program in it.
# The program reads its files by bare name from its current folder, so the
# shipped files are copied there; database.dat only the first time, so that
# the devices a user adds are never overwritten.
set -eu

here=$(dirname "$(readlink -f "$0")")
data=${HARNEX_DATA:-$here/../share/harnex}
program=${HARNEX_PROGRAM:-$here/../libexec/harnex/harnex}
work=${XDG_DATA_HOME:-$HOME/.local/share}/harnex

if [ ! -d "$data" ] || [ ! -x "$program" ]; then
  echo "harnex: the installation is incomplete ($data, $program)" >&2
  exit 1
fi
mkdir -p "$work"
for file in "$data"/*; do
  name=$(basename "$file")
  case "$name" in
    database.dat) [ -e "$work/$name" ] || cp "$file" "$work/$name" ;;
    *.nets|devices.txt) ;;
    *) cmp -s "$file" "$work/$name" || cp "$file" "$work/$name" ;;
  esac
done
cd "$work"
exec "$program"
