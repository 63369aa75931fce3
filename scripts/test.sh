#!/usr/bin/env bash
# Builds TARVELIN and runs every test: a warnings-as-errors build, then the same tests built
# with AddressSanitizer and UndefinedBehaviorSanitizer, then a short run of every fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh

# The build machine is shared: at most 8 jobs, fewer with TARVELIN_JOBS.
jobs=${TARVELIN_JOBS:-$(( $(nproc) < 8 ? $(nproc) : 8 ))}
export TARVELIN_JOBS=$jobs
for config in release sanitize; do
  dir=build-test-$config
  flags=(-DTARVELIN_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo)
  [ "$config" = sanitize ] && flags+=(-DTARVELIN_SANITIZE=ON -DTARVELIN_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug)
  echo "=== $config build"
  cmake -S . -B "$dir" "${flags[@]}" >/dev/null
  cmake --build "$dir" -j "$jobs"
  echo "=== $config tests"
  (cd "$dir" && ctest --output-on-failure -j "$jobs")
done

# Every reader of outside bytes under libFuzzer, a short bounded run per target, as many
# targets at once as there are jobs.
echo "=== fuzz targets"
FUZZ_JOBS=$jobs scripts/fuzz.sh 20
