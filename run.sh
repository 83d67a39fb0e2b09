#!/usr/bin/env bash
# Builds Harnex when needed and starts it on the shipped data through the
# launcher, in a working folder that keeps the devices you add from one run
# to the next. With arguments it runs the command-line companion instead
# (./run.sh SUBCOMMAND ...), as the installed harnex does.
#
# The build shows one line with its progress; its whole output goes to
# build/build.log, which is printed only when the build fails.
set -euo pipefail
source_dir="$(cd "$(dirname "$0")" && pwd)"
cd "$source_dir"
bash tools/install-deps.sh

# progress TEXT: the progress line, rewritten in place on a terminal.
progress() {
  if [ -t 2 ]; then printf '\r\033[KBuilding Harnex: %s' "$1" >&2; fi
}

# show_progress: reads the build's output and keeps the progress line at the
# highest figure so far: make's "[ 42%]" or ninja's "[12/80]".
show_progress() {
  local line percent=0 figure
  while IFS= read -r line; do
    if [[ $line =~ ^\[\ *([0-9]+)%\] ]]; then
      figure=${BASH_REMATCH[1]}
    elif [[ $line =~ ^\[([0-9]+)/([0-9]+)\] ]]; then
      figure=$((100 * BASH_REMATCH[1] / BASH_REMATCH[2]))
    else
      continue
    fi
    if [ "$figure" -gt "$percent" ]; then
      percent=$figure
      progress "$percent%"
    fi
  done
}

# build TARGET: configures and builds it quietly; on failure the log
# follows the progress line and the script ends with status 1.
build() {
  local log=build/build.log
  mkdir -p build
  progress "configuring"
  if ! { cmake -S . -B build -DCMAKE_BUILD_TYPE=Release &&
         cmake --build build -j"$(nproc)" --target "$1"; } 2>&1 | tee "$log" | show_progress; then
    progress "failed; the log ($log) follows."
    if [ -t 2 ]; then echo >&2; fi
    cat "$log" >&2
    exit 1
  fi
  if [ -t 2 ]; then printf '\r\033[K' >&2; fi
  # Up to date now, even when nothing had to be linked again.
  touch "build/$1"
}

target=harnex
[ $# -eq 0 ] || target=harnex-cli
if [ ! -x "build/$target" ] || [ -n "$(find src CMakeLists.txt -newer "build/$target" -print -quit)" ]; then
  build "$target"
fi
HARNEX_DATA="$source_dir/data" HARNEX_PROGRAM="$source_dir/build/harnex" \
  HARNEX_CLI="$source_dir/build/harnex-cli" exec "$source_dir/tools/launcher.sh" "$@"
