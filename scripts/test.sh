#!/usr/bin/env bash
# Builds TARVELIN and runs every test: the tests built with AddressSanitizer and
# UndefinedBehaviorSanitizer, then a short run of every fuzz target; on a machine with four or
# more jobs to give, first the same tests in a warnings-as-errors optimised g++ build.
#
# The sanitizer build is clang's, unoptimised, with line tables only: it compiles in half the
# time of g++'s and its tests run about as fast, so that the whole run stays within half an hour
# on two cores. Its warnings are errors too, and it builds the benchmarks (never run as tests).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh

# The build machine is shared: at most 8 jobs, fewer with TARVELIN_JOBS.
jobs=${TARVELIN_JOBS:-$(( $(nproc) < 8 ? $(nproc) : 8 ))}
export TARVELIN_JOBS=$jobs

# build_and_test <config> <cmake options...>: builds build-test-<config> and runs its tests. A
# folder configured with other options is made afresh: CMake drops every option given with a
# changed compiler, and a cache kept from before would build without them.
build_and_test() {
  local config=$1 dir=build-test-$1
  shift
  echo "=== $config build"
  if [ "$(cat "$dir/test-options" 2>/dev/null)" != "$*" ]; then rm -rf "$dir"; fi
  cmake -S . -B "$dir" -DTARVELIN_WERROR=ON "$@" >/dev/null
  echo "$*" >"$dir/test-options"
  cmake --build "$dir" -j "$jobs"
  echo "=== $config tests"
  (cd "$dir" && ctest --output-on-failure -j "$jobs" "${skip[@]}")
}

# The README's journey builds a Release program of its own in a fresh clone: it runs once, in the
# first build's tests.
skip=()
if [ "$jobs" -ge 4 ]; then
  build_and_test release -DCMAKE_BUILD_TYPE=RelWithDebInfo
  skip=(-E '^readme_e2e$')
fi
build_and_test sanitize -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DTARVELIN_SANITIZE=ON \
  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-gline-tables-only -DCMAKE_C_FLAGS_DEBUG=-gline-tables-only

# Every reader of outside bytes under libFuzzer, a short bounded run per target, as many
# targets at once as there are jobs.
echo "=== fuzz targets"
FUZZ_JOBS=$jobs scripts/fuzz.sh 20
