#!/bin/sh
# near_tick_wrap.sh LEAD_SECONDS PROGRAM [ARGS...]: runs PROGRAM in a new time
# namespace whose boot and monotonic clocks stand LEAD_SECONDS short of 2^32
# ms, so a 32-bit millisecond tick wraps while it runs. Exits 77 (skipped)
# where time namespaces may not be made.
lead="$1"
shift
unshare -T true 2>/dev/null || { echo "no time namespace here: skipped"; exit 77; }
# Whole seconds, as unshare takes them; the boot clock is the one behind uptime.
offset="$(awk -v lead="$lead" '{ printf "%d", 4294967.296 - $1 - lead }' /proc/uptime)"
exec unshare -T --boottime "$offset" --monotonic "$offset" "$@"
