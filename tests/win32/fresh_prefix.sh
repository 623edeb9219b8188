#!/bin/sh
# fresh_prefix.sh COMMAND [ARGS...]: runs COMMAND with a wine prefix of its
# own, booted here and with its server ended, so that the wine server COMMAND
# needs starts where COMMAND runs (in a time namespace, say).
prefix="$(mktemp -d)"
export WINEPREFIX="$prefix"
trap 'wineserver -k 2>/dev/null; rm -rf "$prefix"' EXIT
wineboot -i >/dev/null 2>&1 || { echo "wineboot failed" >&2; exit 1; }
wineserver -w
"$@"
