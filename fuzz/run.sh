#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for a while on a copy of
# its seed corpus, after replaying its kept regression inputs.
#
#   fuzz/run.sh [BUILD_DIR] [SECONDS]     (defaults: build-fuzz, 10)
#
# Exits non-zero when a target finds a crash, a leak, a hang or a failed
# check; the input that did it is kept in BUILD_DIR/fuzz-findings/<target>/.
# Needs clang and its sanitizer runtimes (tools/install-deps.sh with
# HARNEX_WITH_FUZZ=1 installs them); installs nothing itself.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-fuzz}"
seconds="${2:-10}"
case "$build" in /*) ;; *) build="$PWD/$build" ;; esac

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug \
  -DHARNEX_SANITIZE=ON -DHARNEX_FUZZ=ON -DHARNEX_TESTS=OFF >/dev/null
cmake --build "$build" --target fuzz_targets -j"$(( $(nproc) > 8 ? 8 : $(nproc) ))" >/dev/null

work="$(mktemp -d /tmp/harnex-fuzz-run-XXXXXX)"
trap 'rm -rf "$work"' EXIT
findings="$build/fuzz-findings"
# A smaller quarantine than the default keeps six targets at once well
# within the memory of a CI machine.
export ASAN_OPTIONS="${ASAN_OPTIONS:-quarantine_size_mb=64}"

run_target() {
  local target="$1" name corpus regressions
  name="$(basename "$target")"
  corpus="$work/$name/corpus"
  mkdir -p "$corpus" "$findings/$name"
  if [ -d "$root/fuzz/corpus/$name" ]; then cp "$root/fuzz/corpus/$name/"* "$corpus/"; fi
  # New inputs go into the first folder only: the copy, never the sources.
  regressions=()
  if [ -d "$root/fuzz/regressions/$name" ]; then regressions=("$root/fuzz/regressions/$name"); fi
  "$target" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$findings/$name/" "$corpus" "${regressions[@]}" >"$work/$name.log" 2>&1
}

pids=() names=()
for target in "$build"/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  run_target "$target" &
  pids+=("$!") names+=("$(basename "$target")")
done

status=0
for i in "${!pids[@]}"; do
  name="${names[$i]}"
  if wait "${pids[$i]}"; then
    echo "$name: clean ($(grep -m1 -o 'stat::number_of_executed_units: [0-9]*' "$work/$name.log" | grep -o '[0-9]*$') runs)"
  else
    status=1
    echo "$name: FINDING, input kept in $findings/$name/"
    tail -n 40 "$work/$name.log"
  fi
done
exit "$status"
