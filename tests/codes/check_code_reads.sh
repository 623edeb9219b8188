#!/usr/bin/env bash
# Fails when a test reads the host's notify codes before their moment: the
# code of a start or a stop may reach the host just after the call returns,
# so a test compares codes only through FakeHost::AwaitCodes, which waits.
#   1. No EXPECT_/ASSERT_ takes Codes() itself as an operand.
#   2. Between a start or a stop (StartModel, StopModel, StartOn, any wait
#      argument) and the end of its function, no Codes(), CodeCount() or
#      Notifications() is read until a wait for codes (AwaitCodes,
#      WaitForCode, WaitForCodes) or a CloseModel, which ends the worker.
#   3. Within 25 lines of a StartModel(true) or StopModel(true), no Codes()
#      before any wait at all: the plainest early read, flagged even where
#      a CloseModel satisfies rule 2.
# Strings and // comments are blanked first, so a name in a message or a
# remark neither arms nor trips the scan.
#   check_code_reads.sh SOURCE_DIR
set -euo pipefail

ROOT="${1:?usage: check_code_reads.sh SOURCE_DIR}"
cd "$ROOT"
# Every test source and the benchmarks; the recording host itself aside.
mapfile -t FILES < <(find tests bench sysutils properties plugin framing veduri \
                       module host server tools fuzz examples -type f \
                       \( -name '*.h' -o -name '*.cc' \) \
                       \( -path 'tests/*' -o -path 'bench/*' -o -path '*/tests/*' \) \
                       -not -path 'tests/fake_host/*' | LC_ALL=C sort)

found=$(awk '
FNR == 1 { armed = 0; statement = ""; near = 0 }
# Rule 3, on the raw line.
/(Stop|Start)Model\(true\)/ { near = 25; near_at = FNR }
/^}/ || /WaitFor|WaitUntil|Sync\(\)|AwaitCodes/ { near = 0 }
near > 0 && FNR > near_at && /Codes\(\)/ {
  print FILENAME ":" FNR ": reads codes " FNR - near_at " lines after line " near_at "'"'"'s waiting start or stop"
  near = 0
}
near > 0 && FNR > near_at { near-- }
{
  line = $0
  gsub(/\\./, "", line)
  gsub(/"[^"]*"/, "\"\"", line)
  sub(/\/\/.*/, "", line)
}
# Rule 1, over whole statements: a check may span several lines.
line ~ /(EXPECT|ASSERT)_[A-Z_]+\(/ && statement == "" { statement_at = FNR }
statement_at > 0 {
  statement = statement line
  if (line ~ /;/) {
    gsub(/[ \t]/, "", statement)
    operand = "([A-Za-z_0-9]+(\\(\\))?(->|\\.))*Codes\\(\\)"
    if (statement ~ ("(EXPECT|ASSERT)_[A-Z_]+\\(" operand) ||
        statement ~ ("," operand)) {
      print FILENAME ":" statement_at ": compares Codes() raw; compare through AwaitCodes"
    }
    statement = ""; statement_at = 0
  }
}
# Rule 2.
/^}/ { armed = 0 }
armed && line ~ /(->|\.)(Codes\(\)|CodeCount\(|Notifications\(\))/ &&
    line !~ /(AwaitCodes|WaitForCodes?)\(/ {
  print FILENAME ":" FNR ": reads codes after line " at "'"'"'s start or stop without waiting for them"
  armed = 0
}
line ~ /(AwaitCodes|WaitForCodes?)\(/ ||
    (line ~ /CloseModel\(\)/ && line !~ /(Start|Stop)Model\(/) { armed = 0 }
line ~ /(Start|Stop)Model\(|StartOn\(/ && line !~ /^[ \t]*(virtual|bool|void)[ \t]/ {
  armed = 1; at = FNR
}
' "${FILES[@]}")

if [ -n "$found" ]; then
  echo "$found"
  echo "$(echo "$found" | wc -l) early read(s) of notify codes"
  exit 1
fi
