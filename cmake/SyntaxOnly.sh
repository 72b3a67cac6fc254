#!/bin/sh
# The compiler launcher of the reversed batches (zelmor_check_sources): runs the compile, which only checks
# the files (-fsyntax-only writes no object), and when it passes leaves an empty object file behind, so the
# build tool sees the check done and runs it again only when a file or what it includes changes.
"$@" || exit
out=
previous=
for argument in "$@"; do
  [ "$previous" = -o ] && out=$argument
  previous=$argument
done
[ -z "$out" ] || : >"$out"
