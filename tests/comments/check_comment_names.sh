#!/usr/bin/env bash
# Fails when a comment names what the tree does not hold: every CamelCase
# word (GetModelInfo, kCycleMs, CMetadataModelBase1) and every member_ word
# in a // comment of our C++ sources must occur in the code outside the
# comments. A word that names no code (a product, a tool, a document) is
# listed in known_words.txt beside this script, with its reason.
#   check_comment_names.sh SOURCE_DIR
set -euo pipefail

ROOT="${1:?usage: check_comment_names.sh SOURCE_DIR}"
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
FOLDERS=(include tunables sysutils properties plugin framing veduri module host
         server tools tests bench fuzz examples)

cd "$ROOT"
mapfile -t FILES < <(find "${FOLDERS[@]}" -type f \( -name '*.h' -o -name '*.cc' \) |
                     LC_ALL=C sort)
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT

# Splits each line at its first // outside a string: the code part goes to
# code.txt, the comment to comments.tsv with its file and line.
awk -v code="$WORK/code.txt" -v comments="$WORK/comments.tsv" '
{
  line = $0; in_string = 0; cut = 0
  for (i = 1; i < length(line); i++) {
    c = substr(line, i, 1)
    if (in_string) {
      if (c == "\\") { i++; continue }
      if (c == in_string) in_string = 0
    } else if (c == "\"" || c == "'"'"'") {
      in_string = c
    } else if (substr(line, i, 2) == "//") {
      cut = i; break
    }
  }
  if (cut) {
    print substr(line, 1, cut - 1) > code
    printf "%s:%d\t%s\n", FILENAME, FNR, substr(line, cut + 2) > comments
  } else {
    print line > code
  }
}' "${FILES[@]}"

# Inline /*name*/ comments name parameters; they count as comments too.
grep -o '[A-Za-z_][A-Za-z0-9_]*' "$WORK/code.txt" | LC_ALL=C sort -u \
  >"$WORK/identifiers.txt"
awk '!/^[[:space:]]*(#|$)/ {print $1}' "$HERE/known_words.txt" |
  LC_ALL=C sort -u >"$WORK/known.txt"

# CamelCase: an inner capital after a lower-case letter or a digit
# (GetModelInfo, kCycleMs, IPluginModel2); member_: lower case ending in _.
awk -F '\t' '{
  text = $2
  while (match(text, /[A-Za-z_][A-Za-z0-9_]*/)) {
    word = substr(text, RSTART, RLENGTH)
    text = substr(text, RSTART + RLENGTH)
    camel = word ~ /[a-z0-9][A-Z]/
    member = word ~ /^[a-z][a-z0-9_]*[a-z0-9]_$/
    if (camel || member) printf "%s\t%s\n", word, $1
  }
}' "$WORK/comments.tsv" | LC_ALL=C sort -t "$(printf '\t')" -k1,1 \
  >"$WORK/named.tsv"

# A plural of a name (PostIds) names it too.
cat "$WORK/identifiers.txt" "$WORK/known.txt" >"$WORK/names.txt"
awk -F '\t' 'NR == FNR { known[$1] = 1; next }
  !($1 in known) && !($1 ~ /s$/ && substr($1, 1, length($1) - 1) in known)' \
  "$WORK/names.txt" "$WORK/named.tsv" >"$WORK/missing.tsv"

if [ -s "$WORK/missing.tsv" ]; then
  printf 'a comment names what the code does not hold:\n' >&2
  awk -F '\t' '{printf "  %s: %s\n", $2, $1}' "$WORK/missing.tsv" >&2
  exit 1
fi
printf '%s files, %s names in comments, every one in the code\n' \
  "${#FILES[@]}" "$(wc -l <"$WORK/named.tsv")"
