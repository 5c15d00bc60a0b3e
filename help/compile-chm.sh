#!/bin/sh
# Runs chmcmd quietly. Its exit code is not reliable (a missing project gives 0), so
# warnings in its output and a missing result count as failures too.
# Usage: compile-chm.sh CHMCMD PROJECT.hhp OUTPUT.chm   (run in the project's folder)
chmcmd=$1 project=$2 output=$3
rm -f "$output"
log=$("$chmcmd" --verbosity 1 "$project" 2>&1)
rc=$?
if [ $rc -ne 0 ] || [ ! -s "$output" ] || printf '%s\n' "$log" | grep -qiE 'warning|error|exception|can.t find'; then
  printf '%s\n' "$log" >&2
  echo "compile-chm: $project failed" >&2
  rm -f "$output"
  exit 1
fi
