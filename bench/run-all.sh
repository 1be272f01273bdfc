#!/usr/bin/env bash
# Runs every benchmark in turn (each compares vdx with its GNU equivalent in the same run).
# They are not part of ./test: tests stay fast, benchmarks stay honest.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
status=0
for bench in startup.sh idle.sh split_join.sh crypt.sh compare.sh editor.sh copy2.sh; do
  echo "== bench/$bench"
  "$here/$bench" || status=1
done
exit $status
