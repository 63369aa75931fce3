#!/usr/bin/env bash
# A throwaway PostgreSQL server for the tests, in a folder of its own that nothing else uses:
# initdb into the folder, the server listening only on a Unix socket there (no TCP port), one
# database "tarvelin" and two roles: "tarvelin", the superuser, trusted on the socket, and
# "clerk", which must give its password "clerk-secret". The C++ tests (tests/support/pg_server.h)
# and the end-to-end journeys (tests/e2e/pg_server.py) start and stop their servers through it.
#
#   pg_server.sh start OWNER_PID [durable]
#       prints the folder on the first line and the connection string on the second. The server
#       and its folder are removed once OWNER_PID has ended, however it ended. Without "durable"
#       the server does not wait for the disk to flush what it wrote (fsync off), which tests need
#       not pay for; a commit is still written before the server reports it.
#   pg_server.sh stop FOLDER      stops the server at once and removes the folder
#   pg_server.sh halt FOLDER      stops the server at once, as a crash would, keeping the folder
#   pg_server.sh resume FOLDER    starts the halted server again
#
# The server refuses to run as root: as root the server's programs run as the user named by
# TARVELIN_PG_USER, else "postgres" (Debian's postgresql package makes it), else "nobody". The
# programs are the newest of /usr/lib/postgresql/*/bin, where Debian puts them. Any failure is
# told on standard error with its reason (and the server's log), and the exit status is 1.
set -euo pipefail

# The server's programs run as another user, who may not enter the caller's folder.
self=$(readlink -f "$0")
cd /

die() {
  echo "pg_server.sh: $*" >&2
  exit 1
}

server_bin() {
  local bin
  bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
  [ -n "$bin" ] && [ -x "$bin/initdb" ] && [ -x "$bin/pg_ctl" ] ||
    die "no PostgreSQL server programs (initdb, pg_ctl) under /usr/lib/postgresql/*/bin: install the Debian package postgresql"
  echo "$bin"
}

server_user() {
  [ "$(id -u)" -ne 0 ] && return 0
  local user
  for user in "${TARVELIN_PG_USER:-}" postgres nobody; do
    [ -n "$user" ] && id -u "$user" >/dev/null 2>&1 && { echo "$user"; return 0; }
  done
  die "running as root, and there is no unprivileged user to run the server (set TARVELIN_PG_USER)"
}

# Runs a server program as the server's user.
as_server() {
  local user
  user=$(server_user)
  if [ -n "$user" ]; then
    runuser -u "$user" -- "$@"
  else
    "$@"
  fi
}

log_tail() {
  [ -f "$1/server.log" ] && tail -n 20 "$1/server.log" >&2 || true
}

start_server() {
  local folder=$1 bin
  bin=$(server_bin)
  as_server "$bin/pg_ctl" -D "$folder/data" -l "$folder/server.log" -w -t 60 -s start >/dev/null ||
    { log_tail "$folder"; die "the server in $folder did not start"; }
}

start() {
  local owner=$1 durable=${2:-} bin user folder
  kill -0 "$owner" 2>/dev/null || die "no process $owner to own the server"
  bin=$(server_bin)
  user=$(server_user)
  folder=$(mktemp -d "${TMPDIR:-/tmp}/tarvelin-pg.XXXXXX")
  # From here on a failure leaves nothing behind.
  trap 'rm -rf "$folder"' ERR
  chmod 700 "$folder"
  [ -n "$user" ] && chown "$user" "$folder"
  if ! as_server "$bin/initdb" -D "$folder/data" -U tarvelin -A trust -E UTF8 --no-locale --no-sync \
      >"$folder/initdb.log" 2>&1; then
    cat "$folder/initdb.log" >&2
    rm -rf "$folder"
    die "initdb failed"
  fi
  {
    echo "listen_addresses = ''"
    echo "unix_socket_directories = '$folder'"
    echo "max_connections = 40"
    echo "shared_buffers = 32MB"
    # Without the disk's flushes a commit is still written before it is reported, so that a
    # server stopped at once (as the fault tests stop it) keeps every commit it reported.
    [ "$durable" = durable ] || echo "fsync = off"

  } >>"$folder/data/postgresql.conf"
  # The clerk gives a password; everyone else on the socket is trusted.
  printf 'local all clerk scram-sha-256\nlocal all all trust\n' >"$folder/data/pg_hba.conf"
  if ! start_server "$folder"; then
    rm -rf "$folder"
    exit 1
  fi
  if ! "$bin/psql" -X -q -h "$folder" -U tarvelin -d postgres -v ON_ERROR_STOP=1 \
      -c "CREATE DATABASE tarvelin" -c "CREATE ROLE clerk LOGIN PASSWORD 'clerk-secret'" \
      -c "GRANT ALL ON DATABASE tarvelin TO clerk" >/dev/null; then
    stop "$folder"
    die "the server in $folder took no database"
  fi
  trap - ERR
  # The watchdog removes the server once its owner has gone, also when the owner was killed.
  setsid bash -c 'while kill -0 "$1" 2>/dev/null && [ -d "$2" ]; do sleep 1; done
                  [ -d "$2" ] && "$3" stop "$2"' watchdog "$owner" "$folder" "$self" \
    </dev/null >/dev/null 2>&1 &
  echo "$folder"
  echo "host=$folder port=5432 user=tarvelin dbname=tarvelin"
}

halt() {
  local folder=$1 bin
  bin=$(server_bin)
  [ -f "$folder/data/postmaster.pid" ] || return 0
  as_server "$bin/pg_ctl" -D "$folder/data" -m immediate -w -s stop >/dev/null 2>&1 || true
}

stop() {
  local folder=$1
  case "$folder" in
    */tarvelin-pg.*) ;;
    *) die "$folder is not a folder this script made" ;;
  esac
  [ -d "$folder" ] || return 0
  halt "$folder"
  rm -rf "$folder"
}

command=${1:-}
case "$command" in
  start) [ $# -ge 2 ] || die "usage: pg_server.sh start OWNER_PID [durable]"; start "$2" "${3:-}" ;;
  stop) [ $# -eq 2 ] || die "usage: pg_server.sh stop FOLDER"; stop "$2" ;;
  halt) [ $# -eq 2 ] || die "usage: pg_server.sh halt FOLDER"; halt "$2" ;;
  resume) [ $# -eq 2 ] || die "usage: pg_server.sh resume FOLDER"; start_server "$2" ;;
  *) die "usage: pg_server.sh start OWNER_PID [durable] | stop FOLDER | halt FOLDER | resume FOLDER" ;;
esac
