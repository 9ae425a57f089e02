#!/usr/bin/env bash
# Runs one test command twice at the same time, as two test runs sharing a
# machine would, each copy ended after the given number of seconds. Passes
# only when both copies pass; prints the output of a copy that failed.
# Usage: two_runs_at_once.sh <seconds> <command> [arguments...]
set -u
limit=$1
shift
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

timeout --kill-after=10 "$limit" "$@" >"$logs/first" 2>&1 &
first=$!
timeout --kill-after=10 "$limit" "$@" >"$logs/second" 2>&1 &
second=$!

result=0
for copy in first second; do
  if [ "$copy" = first ]; then pid=$first; else pid=$second; fi
  if wait "$pid"; then
    echo "two_runs_at_once: $copy copy passed"
  else
    code=$?
    result=1
    echo "two_runs_at_once: $copy copy failed (exit code $code; 124 is the time limit); its output:"
    cat "$logs/$copy"
  fi
done
exit $result
