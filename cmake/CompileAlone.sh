#!/bin/sh
# The compiler launcher of the source checks (zelmor_check_sources): runs the compile, which only checks
# the file (-fsyntax-only writes no object), and when it passes leaves an empty object file behind, so the
# build tool sees the check done and runs it again only when the file or what it includes changes.
"$@" || exit
out=
previous=
for argument in "$@"; do
  [ "$previous" = -o ] && out=$argument
  previous=$argument
done
[ -z "$out" ] || : >"$out"
