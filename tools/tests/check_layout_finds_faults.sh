#!/usr/bin/env bash
# The layout check fails on each fault it is there to catch, in a small tree of
# its own, and passes once the tree is mended.
set -euo pipefail
check=$1
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT

expect_failure() {
  local what=$1 pattern=$2
  if out=$("$check" --tree "$tree" lib 2>&1); then
    echo "the check passed a tree with $what"; exit 1
  fi
  grep -q "$pattern" <<<"$out" || { echo "no report of $what in:"; echo "$out"; exit 1; }
}

mkdir -p "$tree/lib/low" "$tree/lib/high/internal" "$tree/lib/tests"
echo '#include "High.h"' >"$tree/lib/low/Low.h"
echo '#include "Low.h"' >"$tree/lib/high/High.h"
expect_failure "a circle" "circle between lib/high, lib/low"

echo '' >"$tree/lib/low/Low.h"
echo '#include "Secret.h"' >"$tree/lib/low/Low.cpp"
echo '' >"$tree/lib/high/internal/Secret.h"
expect_failure "an include of another unit's internal header" "internal to lib/high"

rm "$tree/lib/low/Low.cpp"
for i in $(seq 1 45); do : >"$tree/lib/low/File$i.cpp"; done
expect_failure "a folder of 46 files (45 sources and a header)" "lib/low: 46 source and header files"

rm "$tree/lib/low/File45.cpp"
# Tests may reach anything.
echo '#include "Secret.h"' >"$tree/lib/tests/LowTest.cpp"
"$check" --tree "$tree" lib >/dev/null
