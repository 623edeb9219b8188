#!/usr/bin/env bash
# dev_lists_what_runs.sh SOURCE_DIR: every program of this machine that
# ./dev, the shell scripts, the cmake files and the test programs start by
# name, and every program cmake and the tests look for, comes from a
# package that ./dev installs (`./dev packages`), from such a package's
# dependencies two steps deep, or from what a minimal Debian has (essential
# or required packages). A program that no package of this machine provides
# fails too: a newcomer's machine would lack it.
set -euo pipefail
ROOT="${1:?usage: dev_lists_what_runs.sh SOURCE_DIR}"
PATH=/usr/sbin:/usr/bin:/sbin:/bin

# What cmake, CPack and dpkg-source run by themselves, unnamed in our files:
# the compilers and make, file and dpkg-shlibdeps for the .deb, and the
# unpackers of Debian's .orig.tar.bz2 and .debian.tar.xz.
IMPLICIT=(c++ cc make pkg-config file dpkg-shlibdeps dpkg bzip2 xz)

sources() {
  (cd "$ROOT" && find . -path ./build -prune -o -path ./.git -prune -o \
     -path ./dist -prune -o "$@" -print) | sed "s|^\./|$ROOT/|"
}

# The first word of every command in a shell script: pipelines, lists,
# substitutions and prefixes (exec, command -v, nice) taken apart; comments,
# quoted awk and sed programs, here-documents and case labels left out.
shell_commands() {
  sed -e ':a' -e '/\\$/{N;s/\\\n//;ba' -e '}' "$1" | awk '
    heredoc != "" { if ($0 == heredoc) heredoc = ""; next }
    /^[[:space:]]*#/ { next }
    {
      line = $0
      if (match(line, /<<-?'"'"'?[A-Z_]+/)) {
        heredoc = substr(line, RSTART, RLENGTH); gsub(/[<'"'"'-]/, "", heredoc)
      }
      sub(/[[:space:]]#.*$/, "", line)
      gsub(/'"'"'[^'"'"']*'"'"'/, "", line)
      sub(/^[[:space:]]*[-a-zA-Z0-9_*|"]+\)[[:space:]]/, "", line)
      gsub(/\$\(|<\(|\|\||&&|[|;(){}`!&]/, "\n", line)
      n = split(line, parts, "\n")
      for (i = 1; i <= n; i++) {
        w = split(parts[i], words, /[[:space:]]+/)
        for (j = 1; j <= w; j++) {
          word = words[j]
          if (word == "" || word ~ /^[A-Za-z_][A-Za-z0-9_]*=/) continue
          if (word ~ /^(then|else|elif|do|if|while|until|time|exec|nice|command)$/) continue
          if (word ~ /^-/) continue
          if (word ~ /^(for|case|local|export|declare|readonly|return|in)$/) break
          if (word ~ /^[a-z][a-zA-Z0-9._+-]*$/) print word
          break
        }
      }
    }'
}

# Programs a cmake file runs: COMMAND words, find_program names, compilers
# and the emulator, with the mingw prefix of both widths.
# (grep finds nothing in most files: no failure.)
cmake_commands() {
  { tr '\n' ' ' <"$1" | grep -oE 'find_program\([^)]*\)' |
      sed -E 's/find_program\([A-Z_]+ //; s/\)$//; s/\<(NAMES|REQUIRED)\>//g' |
      tr ' ' '\n'
    grep -oE 'COMMAND +[a-z][a-zA-Z0-9._+-]*' "$1" | awk '{ print $2 }'
    grep -oE 'set\((CMAKE_[A-Z]*_COMPILER|MDS_WINE) [^ )]+' "$1" |
      awk '{ print $2 }'; } || true
}

cpp_commands() {
  { grep -ohE 'spawnp\([^"]*"[a-z][a-zA-Z0-9._+-]*"' "$@" |
      sed -E 's/.*"(.*)"/\1/'; } || true
}

candidates() {
  local file
  for file in "$ROOT/dev" $(sources -name '*.sh'); do
    shell_commands "$file" | while read -r word; do
      # The script's own functions, and the shell's own commands.
      grep -qE "^[[:space:]]*${word//./\\.}\(\)" "$file" && continue
      case "$(type -t "$word" 2>/dev/null)" in builtin|keyword) continue ;; esac
      printf '?%s %s\n' "$word" "$file"
    done
  done
  local cmake_files targets
  cmake_files="$(sources \( -name CMakeLists.txt -o -name '*.cmake' \))"
  # A program of this build, which a test names by its target.
  targets="$(cat $cmake_files | grep -oE 'add_executable\([A-Za-z0-9_]+' |
    sed 's/.*(//' || true)"
  for file in $cmake_files; do
    cmake_commands "$file" | while read -r word; do
      [ -n "$word" ] || continue
      # (grep reads all its input: no broken pipe under pipefail.)
      printf '%s\n' "$targets" | grep -x -- "$word" >/dev/null && continue
      case "$word" in
        *'${MINGW_PREFIX}'*)
          printf '%s %s\n' "${word//\$\{MINGW_PREFIX\}/i686-w64-mingw32}" "$file"
          printf '%s %s\n' "${word//\$\{MINGW_PREFIX\}/x86_64-w64-mingw32}" "$file" ;;
        *'${'*) ;;
        *) printf '%s %s\n' "$word" "$file" ;;
      esac
    done
  done
  cpp_commands $(sources \( -name '*.cc' -o -name '*.c' \)) |
    sed "s|\$| a test program|"
  printf '%s cmake, CPack or dpkg-source\n' "${IMPLICIT[@]}"
}

# owner PATH: the package that holds PATH (Debian 12 merges /bin into /usr).
owner() {
  local path
  for path in "$1" "${1#/usr}" "/usr$1"; do
    dpkg-query -S "$path" 2>/dev/null | sed -n '1s/: .*//p' |
      tr ',' '\n' | sed 's/^ *//; s/:.*//' | head -n 1 | grep . && return 0
  done
  return 1
}

mapfile -t listed < <(bash "$ROOT/dev" packages)
[ "${#listed[@]}" -gt 0 ] || { echo "./dev packages lists nothing"; exit 1; }
# A listed name such as g++ or clang brings its versioned package, and
# pkg-config brings pkgconf, which brings pkgconf-bin: two steps of
# dependencies, no more.
depends() {
  dpkg-query -W -f='${Depends}, ${Pre-Depends}\n' "$@" 2>/dev/null |
    tr ',|' '\n\n' | sed 's/^ *//; s/[ :].*//' | grep . | sort -u || true
}
mapfile -t brought < <(depends "${listed[@]}")
mapfile -t brought < <(printf '%s\n' "${brought[@]}"; depends "${brought[@]}")

status=0
checked=0
while read -r word where; do
  # A shell word that names no program here may be a plain word (a case
  # label, a text); a name cmake or a test program runs may not.
  weak=0
  [ "${word#\?}" != "$word" ] && { weak=1; word="${word#\?}"; }
  if [ "${word#/}" != "$word" ]; then path="$word"; else
    path="$(command -v "$word" 2>/dev/null || true)"; fi
  if [ -z "$path" ] || [ ! -e "$path" ]; then
    [ "$weak" = 1 ] && continue
    echo "$word ($where): no package of this machine provides it"
    status=1; continue
  fi
  package="$(owner "$(readlink -f "$path")" || owner "$path" || true)"
  if [ -z "$package" ]; then
    echo "$word ($where): $path belongs to no Debian package"
    status=1; continue
  fi
  checked=$((checked + 1))
  printf '%s\n' "${listed[@]}" "${brought[@]}" | grep -x "$package" >/dev/null &&
    continue
  fields="$(dpkg-query -W -f='${Essential} ${Priority}' "$package" 2>/dev/null || true)"
  case "$fields" in yes*|*required) continue ;; esac
  echo "$word ($where): its package $package is in no list of ./dev"
  status=1
done < <(candidates | sort -u)
echo "$checked programs checked against ./dev's package lists"
exit "$status"
