#!/usr/bin/env bash
# A throw-away PostgreSQL cluster for the tests and benchmarks.
#   pgcluster.sh start DIR [--durable]   creates DIR/data with initdb and starts it with pg_ctl
#   pgcluster.sh stop DIR                stops it and removes DIR
#   pgcluster.sh halt DIR / resume DIR   stops the server as an administrator would (pg_ctl stop -m
#                                        fast) and starts it again on the same port and files
# The server's files and its Unix socket are in a folder of their own under /tmp (the server runs as
# the user postgres when started by root, and must reach them whatever DIR's parents allow; a socket
# path must also stay short); it listens on that socket and on 127.0.0.1 at a free port. Socket connections
# need no password (role "morvica", a superuser); TCP connections need a password, and the role
# "morvica" has "morvica-test", so that a test can see a refused password. DIR/env holds the
# connection (PGHOST, PGPORT, PGUSER) as shell assignments, or MORVICA_PG_SKIP with the reason when
# PostgreSQL is not installed. Without --durable the server skips flushing to disk: the tests create
# hundreds of databases, and a lost test database is worth nothing.
set -euo pipefail

cmd=${1:-}
dir=${2:-}
[ -n "$cmd" ] && [ -n "$dir" ] || { echo "usage: $0 start|stop DIR [--durable]" >&2; exit 2; }

bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1 || true)

as_server() {
  # initdb and the server refuse to run as root.
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

case "$cmd" in
start)
  mkdir -p "$dir"
  dir=$(cd "$dir" && pwd)
  rm -f "$dir/env"
  if [ -z "$bindir" ] || [ ! -x "$bindir/initdb" ]; then
    echo "MORVICA_PG_SKIP='PostgreSQL is not installed (no initdb under /usr/lib/postgresql)'" > "$dir/env"
    echo "PostgreSQL is not installed: the PostgreSQL tests will be skipped" >&2
    exit 0
  fi
  "$0" stop "$dir" keep
  mkdir -p "$dir"
  home=$(mktemp -d /tmp/morvica-pg.XXXXXX)
  echo "$home" > "$dir/home"
  if [ "$(id -u)" -eq 0 ]; then chown postgres "$home"; fi
  pw=$(mktemp) && echo "morvica-test" > "$pw" && chmod 644 "$pw"
  as_server "$bindir/initdb" -D "$home/data" -U morvica --auth-local=trust --auth-host=scram-sha-256 \
    --pwfile="$pw" -E UTF8 --locale=C >"$home/initdb.log" 2>&1 || { rm -f "$pw"; cat "$home/initdb.log" >&2; exit 1; }
  rm -f "$pw"
  port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
  opts="-c listen_addresses=127.0.0.1 -c port=$port -c unix_socket_directories=$home -c max_connections=300"
  if [ "${3:-}" != "--durable" ]; then opts="$opts -c fsync=off -c synchronous_commit=off -c full_page_writes=off"; fi
  echo "$opts" > "$home/opts"
  as_server "$bindir/pg_ctl" -D "$home/data" -l "$home/server.log" -o "$opts" -w -t 60 start >/dev/null \
    || { cat "$home/server.log" >&2; exit 1; }
  printf "PGHOST='%s'\nPGPORT='%s'\nPGUSER='morvica'\nPGBIN='%s'\n" "$home" "$port" "$bindir" > "$dir/env"
  echo "PostgreSQL test server in $home, port $port"
  ;;
stop)
  # "keep" leaves DIR itself (start clears an earlier run's server this way).
  home=$(cat "$dir/home" 2>/dev/null || true)
  case "$home" in /tmp/morvica-pg.*) ;; *) home="" ;; esac
  if [ -n "$home" ] && [ -d "$home/data" ] && [ -n "$bindir" ]; then
    as_server "$bindir/pg_ctl" -D "$home/data" -m fast stop >/dev/null 2>&1 || true
  fi
  [ -n "$home" ] && rm -rf "$home"
  if [ "${3:-}" = keep ]; then rm -f "$dir/env" "$dir/home"; else rm -rf "$dir"; fi
  ;;
halt|resume)
  home=$(cat "$dir/home")
  if [ "$cmd" = halt ]; then
    as_server "$bindir/pg_ctl" -D "$home/data" -m fast -w stop >/dev/null
  else
    as_server "$bindir/pg_ctl" -D "$home/data" -l "$home/server.log" -o "$(cat "$home/opts")" -w -t 60 start >/dev/null
  fi
  ;;
*)
  echo "usage: $0 start|stop|halt|resume DIR [--durable]" >&2; exit 2 ;;
esac
