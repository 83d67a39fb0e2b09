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
HARNEX_DATA="$source_dir/data" HARNEX_PROGRAM="$source_dir/build/harnex" exec "$source_dir/tools/launcher.sh"
