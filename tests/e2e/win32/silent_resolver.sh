#!/bin/sh
# silent_resolver.sh PROGRAM [ARGS...]: runs PROGRAM in a network and a mount
# namespace of its own, with only loopback up and a resolver configuration
# that names 127.0.0.1 and waits 6 s for a reply; PROGRAM takes the queries
# there itself. A wine program needs its wine server started inside too
# (fresh_prefix.sh). Exits 77 (skipped) where the namespaces may not be made.
config="$(mktemp)"
trap 'rm -f "$config"' EXIT
printf 'nameserver 127.0.0.1\noptions timeout:6 attempts:1\n' >"$config"
unshare -mn true 2>/dev/null || { echo "no network or mount namespace here: skipped"; exit 77; }
# A plain chroot, whose / is no mount point, cannot have its mounts made
# private: the resolver's file cannot be replaced there.
unshare -mn sh -c '
  config="$1"; shift
  ip link set lo up || exit 1
  mount --make-rprivate / 2>/dev/null || { echo "no private mounts here: skipped"; exit 77; }
  mount --bind "$config" /etc/resolv.conf || exit 1
  exec "$@"' sh "$config" "$@"
