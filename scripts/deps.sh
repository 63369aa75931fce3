#!/usr/bin/env bash
# Makes sure the Debian packages that building and testing TARVELIN need are installed.
# As root it installs what is missing; as any other user it prints the install line and fails.
set -euo pipefail

# The Debian package needs dpkg-dev (dpkg-shlibdeps) and file; the man pages are checked with groff.
# The security database's server back end is built on libpq; its tests start PostgreSQL servers of
# their own (the server's programs, and the unprivileged user "postgres" the package makes, which
# runs them when the tests run as root).
packages=(cmake g++ make libncurses-dev libsqlite3-dev libgtest-dev libgmock-dev libbenchmark-dev
          clang libclang-rt-14-dev tmux python3 sqlite3 locales dpkg-dev file groff-base gzip git
          libcli11-dev nlohmann-json3-dev libpq-dev postgresql)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
  else
    echo "TARVELIN needs these Debian packages. Install them with:" >&2
    echo "  sudo apt-get install ${missing[*]}" >&2
    exit 1
  fi
fi
