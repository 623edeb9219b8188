#!/usr/bin/env bash
# Runs every libFuzzer target of a fuzz build tree for SECONDS seconds, all of
# them at once (one process each, so the whole run takes about SECONDS).
#   fuzz/run_fuzz.sh BUILD_DIR SECONDS
# Each fuzzer NAME_fuzzer works on its own copy of its seeds in
# BUILD_DIR/corpus/NAME, which keeps what it finds for the next run; logs and
# failing inputs go to BUILD_DIR/fuzz-out/NAME. Prints one line per fuzzer and
# exits non-zero on any crash, leak, time-out or out-of-memory, naming the
# input that caused it. Memory: at most 2048 MB per fuzzer.
set -euo pipefail

usage() {
  echo "usage: $0 BUILD_DIR SECONDS" >&2
  exit 2
}
[ $# -eq 2 ] || usage
[[ "$2" =~ ^[1-9][0-9]*$ ]] || usage
BUILD="$(cd "$1" 2>/dev/null && pwd)" || usage
SECONDS_EACH="$2"
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
DICT="${HERE}/tags.dict"

export UBSAN_OPTIONS="print_stacktrace=1${UBSAN_OPTIONS:+:${UBSAN_OPTIONS}}"

# Every NAME_fuzzer.cc of this folder is a fuzzer with seeds in corpus/NAME.
names=()
for source in "${HERE}"/*_fuzzer.cc; do
  name="$(basename "${source}" _fuzzer.cc)"
  if [ ! -x "${BUILD}/fuzz/${name}_fuzzer" ]; then
    echo "run_fuzz: ${BUILD}/fuzz/${name}_fuzzer is missing" \
      "(build the target \"fuzzers\")" >&2
    exit 2
  fi
  names+=("${name}")
done

pids=()
for name in "${names[@]}"; do
  corpus="${BUILD}/corpus/${name}"
  out="${BUILD}/fuzz-out/${name}"
  mkdir -p "${corpus}"
  rm -rf "${out}" && mkdir -p "${out}"
  if [ -d "${HERE}/corpus/${name}" ]; then
    cp -R "${HERE}/corpus/${name}/." "${corpus}/"
  fi
  # From inside its output folder, so that nothing lands in the caller's.
  (cd "${out}" && exec "${BUILD}/fuzz/${name}_fuzzer" \
    -max_total_time="${SECONDS_EACH}" -timeout=10 -rss_limit_mb=2048 \
    -dict="${DICT}" -artifact_prefix="${out}/" -print_final_stats=1 \
    "${corpus}") >"${out}/log" 2>&1 &
  pids+=($!)
done

# What went wrong, from libFuzzer's and the sanitizers' reports.
classify() {
  local log="$1" status="$2"
  if grep -q "ERROR: libFuzzer: timeout" "${log}"; then
    echo "time-out"
  elif grep -q "ERROR: libFuzzer: out-of-memory" "${log}"; then
    echo "out-of-memory"
  elif grep -q "ERROR: LeakSanitizer" "${log}"; then
    echo "leak"
  elif grep -q "ERROR: AddressSanitizer" "${log}"; then
    echo "crash ($(sed -n 's/^SUMMARY: AddressSanitizer: \([^ ]*\).*/\1/p' \
      "${log}" | head -n 1))"
  elif grep -q "runtime error:" "${log}"; then
    echo "crash (undefined behaviour)"
  elif grep -q "ERROR: libFuzzer: deadly signal" "${log}"; then
    echo "crash (deadly signal)"
  elif [ "${status}" -ne 0 ]; then
    echo "failed (exit ${status})"
  else
    echo "ok"
  fi
}

failed=0
for i in "${!names[@]}"; do
  name="${names[$i]}"
  out="${BUILD}/fuzz-out/${name}"
  status=0
  wait "${pids[$i]}" || status=$?
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "${out}/log" |
    tail -n 1)"
  [ -n "${runs}" ] ||
    runs="$(grep -o '^#[0-9]*' "${out}/log" | tail -n 1 | tr -d '#')"
  result="$(classify "${out}/log" "${status}")"
  printf '%-16s runs %-10s %s\n' "${name}" "${runs:-0}" "${result}"
  if [ "${result}" != "ok" ]; then
    failed=1
    for input in "${out}"/crash-* "${out}"/leak-* "${out}"/timeout-* \
      "${out}"/oom-*; do
      [ -e "${input}" ] || continue
      echo "  input: ${input}"
      echo "  replay: ${BUILD}/fuzz/${name}_fuzzer ${input}"
    done
    echo "  log: ${out}/log"
  fi
done
exit "${failed}"
