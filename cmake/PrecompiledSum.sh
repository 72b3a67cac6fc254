#!/usr/bin/env bash
# The compiler launcher of the precompiled headers' own compiles (zelmor_precompiled_owner): runs the
# compile and, where it makes a precompiled file X.gch, writes X.gch.sum beside it, which ccache hashes
# instead of X.gch in the compiles that read it (its pch_external_checksum setting). GCC's precompiled
# file differs in its bytes from one compile of the same headers to the next (it keeps data laid out at
# the addresses the compiler ran at), so a compile reading one made anew, in another checkout or after
# the cache let it go, would never find its result in the cache. The sum covers everything the
# precompiled file is made from: the compiler (its driver and cc1plus, by size and time, as ccache checks
# a compiler), the compile's arguments and working folder, the environment's include paths, and each
# file the compile read (its path and content, in the order of the compile's dependency list), with the
# cache's base folder (CCACHE_BASEDIR, the checkout) left out of every path, as ccache leaves it out.
set -uo pipefail
out=
depfile=
compiler=
previous=
for argument in "$@"; do
  case $previous in
    -o) out=$argument ;;
    -MF) depfile=$argument ;;
  esac
  if [ -z "$compiler" ] && [ "${previous##*/}" = ccache ]; then
    compiler=$argument
  fi
  previous=$argument
done
case $out in
  *.gch) ;;
  *) exec "$@" ;;
esac
[ -n "$compiler" ] || compiler=$1
# A failed compile leaves no sum of an earlier precompiled file behind.
rm -f "$out.sum" || exit
"$@" || exit
if [ -z "$depfile" ] || [ ! -f "$depfile" ]; then
  echo "$0: the compile of $out left no dependency list (-MF), so no sum of it can be made" >&2
  rm -f "$out"
  exit 1
fi

base=${CCACHE_BASEDIR:-}
# Paths with the base folder replaced by a fixed word; every other line as it is.
unbased() {
  BASE=$base awk '
    BEGIN { base = ENVIRON["BASE"]; sub(/\/+$/, "", base) }
    {
      if (base != "") {
        line = ""
        rest = $0
        while ((at = index(rest, base)) > 0) {
          line = line substr(rest, 1, at - 1) "@BASE@"
          rest = substr(rest, at + length(base))
        }
        $0 = line rest
      }
      print
    }'
}

# The files of the dependency list's first rule, one per line, as absolute paths without "." or "..".
dependencies() {
  awk '
    { text = text $0 "\n" }
    END {
      gsub(/\\\n/, " ", text)
      colon = index(text, ": ")
      if (colon == 0) exit 1
      text = substr(text, colon + 2)
      end = index(text, "\n")
      if (end) text = substr(text, 1, end - 1)
      gsub(/\\ /, "\001", text)
      gsub(/\\#/, "#", text)
      gsub(/\$\$/, "$", text)
      n = split(text, files, /[ \t]+/)
      for (i = 1; i <= n; ++i) {
        if (files[i] == "") continue
        gsub(/\001/, " ", files[i])
        print files[i]
      }
    }' "$depfile" | while IFS= read -r file; do
    case $file in
      /*) printf '%s\n' "$file" ;;
      *) printf '%s/%s\n' "$PWD" "$file" ;;
    esac
  done | xargs -r -d '\n' realpath -ms --
}

sum=$(
  set -e -o pipefail
  echo "precompiled header sum 1"
  cc1plus=$("$compiler" -print-prog-name=cc1plus)
  case $cc1plus in
    */*) ;;
    *) cc1plus=$(command -v "$cc1plus" || echo "$cc1plus") ;;
  esac
  stat -L -c '%n %s %Y' -- "$(command -v "$compiler" || echo "$compiler")" "$cc1plus" | unbased
  printf 'CPATH=%s\nCPLUS_INCLUDE_PATH=%s\nGCC_EXEC_PREFIX=%s\n' "${CPATH:-}" "${CPLUS_INCLUDE_PATH:-}" \
    "${GCC_EXEC_PREFIX:-}" | unbased
  printf '%s\n' "$PWD" | unbased
  for argument in "$@"; do
    printf '%s\n' "$argument"
  done | unbased
  files=$(dependencies)
  [ -n "$files" ]
  printf '%s\n' "$files" | xargs -d '\n' sha256sum -- | unbased
)
status=$?
if [ $status != 0 ] || [ -z "$sum" ]; then
  echo "$0: no sum could be made of $out" >&2
  rm -f "$out"
  exit 1
fi
# Written whole, then put in place: the compiles that read the precompiled file hash it.
if ! { printf '%s\n' "$sum" | sha256sum | cut -d' ' -f1 >"$out.sum.new" &&
  mv -f "$out.sum.new" "$out.sum"; }; then
  rm -f "$out" "$out.sum.new"
  exit 1
fi
