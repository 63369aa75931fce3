#!/usr/bin/env bash
# Builds TARVELIN and starts it from the build folder, where its companion files lie beside it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DTARVELIN_TESTS=OFF >/dev/null
cmake --build build -j "$(nproc)" --target tarvelin
exec build/bin/tarvelin
