#!/usr/bin/env bash
# Builds Harnex when needed and starts it on the shipped data, in a working
# folder that keeps the devices you add from one run to the next.
set -euo pipefail
source_dir="$(cd "$(dirname "$0")" && pwd)"
cd "$source_dir"
bash tools/install-deps.sh
if [ ! -x build/harnex ] || [ -n "$(find src data -newer build/harnex -print -quit)" ]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build -j"$(nproc)" --target harnex
fi
work="${XDG_DATA_HOME:-$HOME/.local/share}/harnex"
mkdir -p "$work"
for file in data/*; do
  name="$(basename "$file")"
  case "$name" in
    database.dat) [ -e "$work/$name" ] || cp "$file" "$work/$name" ;;
    *.nets|devices.txt) ;;
    *) cp "$file" "$work/$name" ;;
  esac
done
cd "$work"
exec "$source_dir/build/harnex"
