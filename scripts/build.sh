#!/usr/bin/env bash
# Builds TARVELIN for use in the checkout's build folder: a Release build without the tests,
# the program in build/bin with its companion files beside it. Builds the targets named as
# arguments, or everything the install holds (the man pages too) when none is named. The
# security types table build/bin/BONDTYPE is written only where none exists, so conventions
# changed on the types screen survive every later build. CMAKE_BUILD_PARALLEL_LEVEL sets the
# number of compile jobs (default: the number of processors).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release -DTARVELIN_TESTS=OFF >/dev/null
targets=()
for target in "$@"; do targets+=(--target "$target"); done
cmake --build "$root/build" "${targets[@]}"
