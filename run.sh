#!/usr/bin/env bash
# Builds Harnex (both programs, so that cmake --install build works after
# it) when anything they are built from has changed and starts it on the
# shipped data through the launcher, in a working folder that keeps the
# devices you add from one run to the next. With a subcommand it runs the
# command-line companion instead (./run.sh SUBCOMMAND ...), as the installed
# harnex does, in the folder you started it from.
#
# The build shows one line with its progress; its whole output goes to
# build/build.log, which is printed only when the build fails.
set -euo pipefail
# The program runs in the folder you started this from, so that file names
# on the command line are yours; only the paths below are the clone's.
source_dir="$(cd "$(dirname "$0")" && pwd)"
build_dir=$source_dir/build
bash "$source_dir/tools/install-deps.sh"

# progress TEXT: the progress line, rewritten in place on a terminal.
progress() {
  if [ -t 2 ]; then printf '\r\033[KBuilding Harnex: %s' "$1" >&2; fi
}

# show_progress: reads the build's output and keeps the progress line at the
# highest figure so far: make's "[ 42%]" or ninja's "[12/80]". A build with
# nothing to do shows nothing.
show_progress() {
  local line percent=0 figure
  while IFS= read -r line; do
    [[ $line == *"Built target"* ]] && continue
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

# build: brings both programs up to date, quietly. The build is run every
# time and decides itself what changed (the sources, data/hookup.nets, which is
# built into the program, the build files); only a build folder without a
# configuration is configured first. On failure the log follows the
# progress line and the script ends with status 1.
build() {
  local log=$build_dir/build.log configure=(true)
  mkdir -p "$build_dir"
  if [ ! -f "$build_dir/CMakeCache.txt" ]; then
    configure=(cmake -S "$source_dir" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release)
    progress "configuring"
  fi
  if ! { "${configure[@]}" &&
         cmake --build "$build_dir" -j"$(nproc)" --target harnex harnex-cli; } 2>&1 | tee "$log" | show_progress; then
    progress "failed; the log ($log) follows."
    if [ -t 2 ]; then echo >&2; fi
    cat "$log" >&2
    exit 1
  fi
  if [ -t 2 ]; then printf '\r\033[K' >&2; fi
}

build
HARNEX_DATA="$source_dir/data" HARNEX_PROGRAM="$build_dir/harnex" \
  HARNEX_CLI="$build_dir/harnex-cli" exec "$source_dir/tools/launcher.sh" "$@"
