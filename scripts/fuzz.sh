#!/usr/bin/env bash
# Builds the fuzz targets (tests/fuzz, clang with libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) in build-fuzz and runs each target for SECONDS (default 60) over its
# seeds: tests/fuzz/corpus/<name> and the seeds the build makes (its TARVELIN.HLP and BONDTYPE,
# databases made by the keyed-store driver). Fails when any target finds anything; the input of a
# finding is saved as build-fuzz/findings/<name>/crash-* (or leak-*, timeout-*, oom-*), the log
# as build-fuzz/logs/<name>.log. New inputs the runs discover stay in build-fuzz/corpus/<name>.
#
#   scripts/fuzz.sh [SECONDS]      environment: FUZZ_JOBS targets run at once (default 1),
#                                  FUZZ_TARGETS names to run (default all), FUZZ_BUILD folder,
#                                  TARVELIN_JOBS compile jobs (default 8)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
build=${FUZZ_BUILD:-build-fuzz}
jobs=${FUZZ_JOBS:-1}

echo "=== fuzz build ($build)"
CC=clang CXX=clang++ cmake -S tests/fuzz -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "${TARVELIN_JOBS:-8}" >/dev/null

# The targets' scratch files, on a memory file system when there is one; removed at the end.
scratch_base=/dev/shm
[ -d "$scratch_base" ] || scratch_base=${TMPDIR:-/tmp}
TARVELIN_FUZZ_SCRATCH=$(mktemp -d "$scratch_base/tarvelin-fuzz-run.XXXXXX")
export TARVELIN_FUZZ_SCRATCH
trap 'rm -rf "$TARVELIN_FUZZ_SCRATCH"' EXIT

# Seeds that follow the current build: the companion files and freshly made databases.
seeds=$build/seeds
rm -rf "$seeds"
mkdir -p "$seeds/help_reader" "$seeds/security_types" "$seeds/keyed_store"
cp "$build/bin/TARVELIN.HLP" "$seeds/help_reader/"
cp "$build/bin/BONDTYPE" "$seeds/security_types/"
"$build/tools/keyed_store_seeds" "$build/bin" "$seeds/keyed_store"

if [ -n "${FUZZ_TARGETS:-}" ]; then
  read -r -a names <<<"$FUZZ_TARGETS"
else
  names=()
  for program in "$build"/targets/fuzz_*; do names+=("${program##*/fuzz_}"); done
fi

# Runs one target; its log ends with libFuzzer's final figures.
run_target() {
  local name=$1
  mkdir -p "$build/corpus/$name" "$build/findings/$name" "$build/logs"
  local dirs=("$build/corpus/$name")
  [ -d "tests/fuzz/corpus/$name" ] && dirs+=("tests/fuzz/corpus/$name")
  [ -d "$seeds/$name" ] && dirs+=("$seeds/$name")
  "$build/targets/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$build/findings/$name/" \
    "${dirs[@]}" >"$build/logs/$name.log" 2>&1
}

echo "=== fuzzing ${#names[@]} targets, $seconds s each, $jobs at a time"
stamp=$build/logs/started
mkdir -p "$build/logs" && touch "$stamp"
declare -A pids=()
for name in "${names[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  run_target "$name" &
  pids[$name]=$!
done

failed=0
for name in "${names[@]}"; do
  status=0
  wait "${pids[$name]}" || status=$?
  log=$build/logs/$name.log
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  findings=$(find "$build/findings/$name" -type f -newer "$stamp" | wc -l)
  if [ "$status" -ne 0 ] || [ "$findings" -ne 0 ]; then
    failed=1
    echo "FAIL $name: exit $status, $findings finding(s) in $build/findings/$name, log $log"
    grep -E '^(==[0-9]+==ERROR|SUMMARY|fuzz check failed)' "$log" | head -5 || true
  else
    echo "ok   $name: ${runs:-?} runs, ${speed:-?} per second"
  fi
done
exit "$failed"
