#!/usr/bin/env bash
# dev_says_once_as_root.sh SOURCE_DIR: on a machine that has none of the
# packages and no i386 architecture, ./dev run by a user other than root
# says once, before any build, every command to run as root for the whole
# of `./dev test` (no sudo), and stops.
set -euo pipefail
ROOT="${1:?usage: dev_says_once_as_root.sh SOURCE_DIR}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# A copy of ./dev alone, so that a build it started would fail at once.
cp "$ROOT/dev" "$work/dev"
mkdir "$work/bin"
# A user that is not root, a dpkg without packages or foreign architectures.
printf '#!/bin/sh\n[ "$1" = -u ] && echo 1000 && exit 0\nexec /usr/bin/id "$@"\n' \
  >"$work/bin/id"
printf '#!/bin/sh\nexit 1\n' >"$work/bin/dpkg-query"
printf '#!/bin/sh\nexit 0\n' >"$work/bin/dpkg"
chmod +x "$work/bin/"*
status=0
PATH="$work/bin:$PATH" bash "$work/dev" test >"$work/out" 2>&1 || status=$?
cat "$work/out"
fail() { echo "FAILED: $*"; exit 1; }
[ "$status" != 0 ] || fail "./dev went on without its packages"
grep -q '^==> ' "$work/out" && fail "./dev began a stage before saying what it needs"
[ "$(grep -c 'as root' "$work/out")" = 1 ] || fail "not said once"
grep -q sudo "$work/out" && fail "sudo named"
grep -q 'dpkg --add-architecture i386 && apt-get update && apt-get install -y ' \
  "$work/out" || fail "no commands for root"
for package in $(PATH="$work/bin:$PATH" bash "$work/dev" packages test); do
  grep -qw -- "$package" "$work/out" || fail "$package not named"
done
echo "one message names every package of ./dev test"
