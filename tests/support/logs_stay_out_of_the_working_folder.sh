#!/usr/bin/env bash
# Runs a program in a fresh working folder, with a fresh user state folder
# (XDG_STATE_HOME), and passes only when nothing lands in the working folder
# and the program's developer log is where it should be:
#   program  its log in korvo/ of the state folder (a bench, a tool);
#   test     no log in the state folder either: a test program keeps its
#            logs in a folder of its own run, gone with it.
# Usage: logs_stay_out_of_the_working_folder.sh program|test <command> [arguments...]
set -u
kind=$1
shift
work=$(mktemp -d)
state=$(mktemp -d)
trap 'rm -rf "$work" "$state"' EXIT

if ! (cd "$work" && XDG_STATE_HOME="$state" "$@" >"$state.out" 2>&1); then
  echo "the command failed:"
  cat "$state.out"
  rm -f "$state.out"
  exit 1
fi
rm -f "$state.out"
result=0
left=$(ls -A "$work")
if [ -n "$left" ]; then
  echo "left in the working folder: $left"
  result=1
fi
if [ "$kind" = program ] && [ ! -f "$state/korvo/Log.txt" ]; then
  echo "no Log.txt in korvo/ of the state folder"
  result=1
fi
if [ "$kind" = test ] && [ -n "$(ls -A "$state")" ]; then
  echo "left in the state folder: $(ls -A "$state")"
  result=1
fi
exit $result
