#!/usr/bin/env bash
# Builds TARVELIN and starts it from the build folder, where its companion files lie beside it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DTARVELIN_TESTS=OFF >/dev/null
if ! cmake --build build --target help | grep -qw tarvelin; then
  echo "This checkout has no program target yet: the screens that make up the program 'tarvelin'" >&2
  echo "are still being written. scripts/test.sh builds and tests what exists." >&2
  exit 1
fi
cmake --build build -j "$(nproc)" --target tarvelin
exec build/bin/tarvelin
