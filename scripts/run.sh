#!/usr/bin/env bash
# Builds TARVELIN (scripts/build.sh) and starts it in the folder this command was run from, so
# that the security database (TARVELIN.DAT and TARVELIN.K01) is kept where the user works. The
# program finds BONDTYPE, TARVELIN.HLP and bond.dbd beside itself in build/bin. Arguments go to
# the program (--help, --version).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
"$root/scripts/build.sh" tarvelin
exec "$root/build/bin/tarvelin" "$@"
