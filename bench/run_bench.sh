#!/usr/bin/env bash
# Runs every benchmark program of an optimised build and prints one table:
# figure, value, unit, baseline, baseline value, ratio to baseline; writes the
# same table as JSON.
#   bench/run_bench.sh BUILD_DIR OUT_JSON [WIN32_BUILD_DIR]
# With WIN32_BUILD_DIR (a Windows tree built with benchmarks) its programs run
# under wine (WINEPREFIX as set by the caller) and add the "win32: " rows.
# The programs' own output goes to OUT_JSON's folder, in bench-logs/. The
# last table is kept, with how its rows are taken, in doc/BENCHMARKS.md.
set -euo pipefail

die() { printf 'run_bench: %s\n' "$*" >&2; exit 1; }

[ "$#" -eq 2 ] || [ "$#" -eq 3 ] ||
  die "usage: run_bench.sh BUILD_DIR OUT_JSON [WIN32_BUILD_DIR]"
BUILD="$(cd "$1" && pwd)" || die "no build folder $1"
OUT="$2"
WIN_BUILD=""
if [ "$#" -eq 3 ]; then
  WIN_BUILD="$(cd "$3" && pwd)" || die "no build folder $3"
fi
mkdir -p "$(dirname "$OUT")"
OUT_DIR="$(cd "$(dirname "$OUT")" && pwd)"
LOGS="${OUT_DIR}/bench-logs"
mkdir -p "$LOGS"
ROWS="${LOGS}/rows.tsv"
: >"$ROWS"
START=$SECONDS

FRAMING="${BUILD}/bench/framing_bench"
E2E="${BUILD}/bench/e2e_bench"
PLUGIN="${BUILD}/module/libvedurimds.so"
[ -x "$FRAMING" ] || die "$FRAMING is missing: configure with -DMDS_BUILD_BENCHMARKS=ON and build"

# Repetitions interleaved at random, reported by their median, so that a
# figure and its baseline see the same share of any background load.
"$FRAMING" --rows="$ROWS" \
  --benchmark_repetitions=7 --benchmark_min_time=0.1 \
  --benchmark_enable_random_interleaving=true \
  >"${LOGS}/framing_bench.txt" 2>&1 ||
  die "framing_bench failed; see ${LOGS}/framing_bench.txt"

NOTE=""
STATUS=0
if [ -x "$E2E" ] && [ -f "$PLUGIN" ]; then
  # A failed section leaves its figures empty; the table still shows the rest.
  if ! "$E2E" --plugin="$PLUGIN" --rows="$ROWS" >"${LOGS}/e2e_bench.txt" 2>&1
  then
    NOTE="e2e_bench reported failures; see ${LOGS}/e2e_bench.txt"
    STATUS=1
  fi
else
  NOTE="end-to-end figures skipped: e2e_bench or libvedurimds.so not built"
fi

# The shipped form: the same receive path in the 32-bit build, and the DLL
# (dll_bench runs beside it, where LoadLibrary looks first).
WINE_VERSION=""
if [ -n "$WIN_BUILD" ]; then
  WINE_VERSION="$(wine --version 2>/dev/null || echo unknown)"
  wine "${WIN_BUILD}/bench/receive_path_bench.exe" --rows="$ROWS" \
    >"${LOGS}/win32_receive_path_bench.txt" 2>&1 ||
    { NOTE="${NOTE:+$NOTE; }win32 receive_path_bench failed; see ${LOGS}/win32_receive_path_bench.txt"
      STATUS=1; }
  (cd "${WIN_BUILD}/module" && wine ./dll_bench.exe --rows="$ROWS") \
    >"${LOGS}/win32_dll_bench.txt" 2>&1 ||
    { NOTE="${NOTE:+$NOTE; }win32 dll_bench reported failures; see ${LOGS}/win32_dll_bench.txt"
      STATUS=1; }
fi

CPUS="$(nproc)"
CPU_MODEL="$(sed -n 's/^model name[[:space:]]*:[[:space:]]*//p' /proc/cpuinfo |
             head -n 1)"
[ -n "$CPU_MODEL" ] || CPU_MODEL="unknown"
ELAPSED=$(( SECONDS - START ))

awk -F '\t' -v cpus="$CPUS" -v cpu="$CPU_MODEL" -v secs="$ELAPSED" \
    -v kernel="$(uname -r)" -v note="$NOTE" -v json="$OUT" \
    -v wine="$WINE_VERSION" '
function num(x) { return x == "-" ? "" : x + 0 }
function show(x,  a) {
  if (x == "") return "-"
  a = x < 0 ? -x : x
  if (a >= 1000) return sprintf("%.0f", x)
  if (a >= 100) return sprintf("%.1f", x)
  if (a >= 1) return sprintf("%.2f", x)
  return sprintf("%.3g", x)
}
function jnum(x) { return x == "" ? "null" : sprintf("%.6g", x) }
function jstr(s) { gsub(/\\/, "\\\\", s); gsub(/"/, "\\\"", s); return "\"" s "\"" }
{
  n++
  fig[n] = $1; val[n] = num($2); unit[n] = $3
  base[n] = $4 == "-" ? "" : $4; bval[n] = num($5)
  ratio[n] = (val[n] != "" && bval[n] != "" && bval[n] != 0) ? val[n] / bval[n] : ""
  if (length(fig[n]) > wf) wf = length(fig[n])
  if (length(base[n]) > wb) wb = length(base[n])
}
END {
  if (wf < 6) wf = 6
  if (wb < 8) wb = 8
  printf "Benchmarks on %s, %d CPUs, Linux %s; whole run %d s\n", cpu, cpus, kernel, secs
  if (wine != "") printf "(rows named win32: are the 32-bit Windows build under %s)\n", wine
  if (note != "") printf "(%s)\n", note
  fmt = "%-" wf "s  %12s  %-8s  %-" wb "s  %12s  %8s\n"
  printf fmt, "figure", "value", "unit", "baseline", "baseline", "ratio"
  for (i = 1; i <= n; i++)
    printf fmt, fig[i], show(val[i]), unit[i], base[i], show(bval[i]), show(ratio[i])
  printf "{\n  \"machine\": {\"cpu\": %s, \"nproc\": %d, \"kernel\": %s, \"wine\": %s},\n", jstr(cpu), cpus, jstr(kernel), (wine == "" ? "null" : jstr(wine)) > json
  printf "  \"seconds\": %d,\n  \"note\": %s,\n  \"rows\": [\n", secs, jstr(note) > json
  for (i = 1; i <= n; i++)
    printf "    {\"figure\": %s, \"value\": %s, \"unit\": %s, \"baseline\": %s, \"baseline_value\": %s, \"ratio\": %s}%s\n", \
      jstr(fig[i]), jnum(val[i]), jstr(unit[i]), jstr(base[i]), jnum(bval[i]), jnum(ratio[i]), (i < n ? "," : "") > json
  printf "  ]\n}\n" > json
}' "$ROWS"
exit "$STATUS"
