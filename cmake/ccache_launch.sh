#!/bin/sh
# Compiler launcher: runs the compile under ccache. A precompiled header's own
# compile includes the header by name, so GCC would pick up the previous .gch
# beside it and ccache would key the new one on the old one's bytes: every
# tree would then build its own header, and no object of it would ever hit
# the cache filled by another tree. Removing the old .gch first keys it on the
# header text alone.
out=""
header=false
prev=""
for arg in "$@"; do
  [ "$prev" = "-o" ] && out="$arg"
  [ "$prev" = "-x" ] && [ "$arg" = "c++-header" ] && header=true
  prev="$arg"
done
if $header && [ -n "$out" ]; then
  rm -f "$out"
fi
exec "$@"
