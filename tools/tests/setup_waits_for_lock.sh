#!/usr/bin/env bash
# tools/setup against stand-ins for the package tools: with packages missing,
# it must ask apt to wait for the package lock on update and on install, and
# say that it waits. Nothing is installed: apt-get here only records its call.
set -euo pipefail
setup=$1
fake=$(mktemp -d)
trap 'rm -rf "$fake"' EXIT

cat >"$fake/dpkg-query" <<'STUB'
#!/bin/sh
echo "unknown ok not-installed"
STUB
cat >"$fake/apt-get" <<'STUB'
#!/bin/sh
echo "$*" >>"$CALLS"
STUB
cat >"$fake/debconf-set-selections" <<'STUB'
#!/bin/sh
cat >/dev/null
STUB
cat >"$fake/id" <<'STUB'
#!/bin/sh
echo 0
STUB
chmod +x "$fake"/*

export CALLS="$fake/calls"
output=$(PATH="$fake:$PATH" bash "$setup" 2>&1)

fail() {
  echo "setup_waits_for_lock: $1" >&2
  echo "--- output:" >&2
  echo "$output" >&2
  echo "--- apt-get calls:" >&2
  cat "$CALLS" >&2 || true
  exit 1
}

grep -q "waiting up to 300 s for the package lock" <<<"$output" || fail "setup does not say that it waits for the lock"
[ "$(wc -l <"$CALLS")" -eq 2 ] || fail "expected an update and an install"
grep -q -- "-o DPkg::Lock::Timeout=300 update" "$CALLS" || fail "update does not wait for the lock"
grep -q -- "-o DPkg::Lock::Timeout=300 install" "$CALLS" || fail "install does not wait for the lock"
echo "setup_waits_for_lock: passed"
