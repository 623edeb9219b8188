#!/bin/sh
# with_server.sh LPR_SERVER [SERVER_OPTIONS...] -- PROGRAM [ARGS...]: runs
# PROGRAM ARGS, with @PORT@ in them replaced, while the Linux substitute
# server sends split plate messages for numbers 1, 2 and 3 on
# 127.0.0.1:PORT; exits with PROGRAM's status.
server="$1"
shift
options=""
while [ "$#" -gt 0 ] && [ "$1" != "--" ]; do
  options="$options $1"
  shift
done
shift
log="$(mktemp)"
# shellcheck disable=SC2086 # the options are words
"$server" --port 0 --channels 1,2,3 --rate 20 --keepalive-ms 500 \
  --split random --delay-ms 5 --duration 300 $options >"$log" 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null; rm -f "$log"' EXIT
port=""
for _ in $(seq 100); do
  port="$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$log")"
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || { echo "the substitute server did not start" >&2; exit 1; }
for arg in "$@"; do
  shift
  set -- "$@" "$(printf '%s' "$arg" | sed "s/@PORT@/$port/g")"
done
"$@"
