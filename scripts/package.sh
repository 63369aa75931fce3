#!/usr/bin/env bash
# Builds TARVELIN (scripts/build.sh) and makes its Debian package with CPack:
# build/packages/tarvelin_<version>_<architecture>.deb, which `sudo apt install` installs
# (packaging/debian.cmake says what it holds). Prints the package's path.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
"$root/scripts/build.sh"
rm -f "$root"/build/packages/tarvelin_*.deb
cpack -G DEB --config "$root/build/CPackConfig.cmake" -B "$root/build/packages" >/dev/null
ls "$root"/build/packages/tarvelin_*.deb
