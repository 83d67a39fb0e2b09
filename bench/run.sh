#!/usr/bin/env bash
# Builds Harnex and the whole-program benchmarks (Release) and prints their
# figures as Markdown: start-up to the first frame, bytes written per key,
# peak memory, each against a minimal ncurses program, and write calls per
# key against one.
#
#   bench/run.sh [RUNS [SESSIONS]]     (defaults 20 and 5)
#
# The build goes to build-bench (HARNEX_BENCH_BUILD to change it). The
# programs run on a copy of data/; when data/ has no database.dat, one is
# made from data/devices.txt.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=${HARNEX_BENCH_BUILD:-$source_dir/build-bench}
runs=${1:-20}
sessions=${2:-5}

bash "$source_dir/tools/install-deps.sh"
# The harness reads the screen through libvterm and counts writes with strace.
missing=()
for package in libvterm-dev strace; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  as_root=()
  [ "$(id -u)" -ne 0 ] && as_root=(sudo)
  echo "Installing: ${missing[*]}"
  "${as_root[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq "${missing[@]}" >/dev/null
fi

cmake -S "$source_dir" -B "$build" -DCMAKE_BUILD_TYPE=Release -DHARNEX_SANITIZE=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target harnex minimal_ncurses pty_harness make_database >/dev/null

data=$source_dir/data
if [ ! -e "$data/database.dat" ]; then
  data=$(mktemp -d "${TMPDIR:-/tmp}/harnex-bench-data.XXXXXX")
  trap 'rm -rf "$data"' EXIT
  cp "$source_dir"/data/* "$data"/
  "$build/tools/make_database" "$source_dir/data/devices.txt" "$data/database.dat" >/dev/null
fi

cpu=$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')
echo "Machine: $(nproc) CPUs, $cpu; $(uname -sr)"
"$build/bench/pty_harness" all --program "$build/harnex" --floor "$build/bench/minimal_ncurses" \
  --data "$data" --runs "$runs" --sessions "$sessions"
