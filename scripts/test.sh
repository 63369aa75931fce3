#!/usr/bin/env bash
# Builds TARVELIN and runs every test: a warnings-as-errors build, then the same tests built
# with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh

jobs=$(( $(nproc) < 8 ? $(nproc) : 8 ))  # the build machine is shared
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

# Every reader of outside bytes under libFuzzer, a short bounded run per target.
echo "=== fuzz targets"
scripts/fuzz.sh 20
