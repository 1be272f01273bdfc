#!/usr/bin/env bash
# Splits and joins a file through the real tool code (bench/split_join_driver.cpp) and, in the
# same run and on the same file, with GNU split and cat. Prints the times and the ratios.
#   - split into 10240 kB parts against `split -b 10485760`.   Goal: within 1.5x of split.
#   - join of those parts against `cat PARTS... > OUT`.        Goal: within 1.5x of cat.
# Every result is checked (cmp) before its time is taken.
#
#   bench/split_join.sh [size in MiB, default 256]
#
# BENCH_DIR: where the work files go (default a fresh directory under /var/tmp, removed after).
# BUILD_DIR: the build to use (default build-bench, configured as Release).
# BENCH_SPLIT_JOIN: an already built driver; skips the build.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
size_mib="${1:-256}"
runs="${RUNS:-3}"
part_kb=10240

driver="${BENCH_SPLIT_JOIN:-}"
if [ -z "$driver" ]; then
  build="${BUILD_DIR:-$here/build-bench}"
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  ninja -C "$build" bench_split_join >/dev/null
  driver="$build/bench_split_join"
fi

work="${BENCH_DIR:-}"
cleanup=""
if [ -z "$work" ]; then
  work="$(mktemp -d /var/tmp/vdx-bench-split.XXXXXX)"
  cleanup="$work"
fi
trap '[ -n "$cleanup" ] && rm -rf "$cleanup"' EXIT
mkdir -p "$work/TOOL" "$work/GNU" "$work/BACK"

echo "== split/join: ${size_mib} MiB in ${part_kb} kB parts, best of $runs runs each, in $work"
# A size that is not a whole number of records, so the tail record is in the run too.
head -c "$((size_mib * 1024 * 1024 + 4321))" /dev/urandom >"$work/DATA.BIN"
cat "$work/DATA.BIN" >/dev/null  # in the page cache

tool_split() { "$driver" split "$work" DATA.BIN "$part_kb" TOOL; }
tool_join() { "$driver" join "$work" 'TOOL\DATA' BACK; }
gnu_split() { split -b "$((part_kb * 1024))" -d -a 3 "$work/DATA.BIN" "$work/GNU/DATA."; }
gnu_join() { cat "$work"/GNU/DATA.* >"$work/BACK/GNU.BIN"; }
# For reference: a plain copy with the tool's granularity, one 10240-byte read and write a time.
dd_copy() { dd if="$work/DATA.BIN" of="$work/BACK/DD.BIN" bs=10240 status=none; }

# The results must be right before their times mean anything.
tool_split
tool_join
gnu_split
gnu_join
cmp "$work/DATA.BIN" "$work/BACK/DATA.BIN"
cmp "$work/DATA.BIN" "$work/BACK/GNU.BIN"
parts=$(ls "$work/TOOL" | wc -l)
gnu_parts=$(ls "$work/GNU" | wc -l)

# Seconds of the fastest of $runs runs of each of two commands, taken in turns, each run after
# a sync so that neither pays for the other's writeback. Prints "seconds_a seconds_b".
best_pair() {
  local a="" b="" t0 t1 s
  for _ in $(seq "$runs"); do
    for which in a b; do
      sync
      t0=$(date +%s.%N)
      if [ "$which" = a ]; then "$1" >/dev/null; else "$2" >/dev/null; fi
      t1=$(date +%s.%N)
      s=$(echo "$t1 - $t0" | bc -l)
      if [ "$which" = a ]; then
        if [ -z "$a" ] || [ "$(echo "$s < $a" | bc -l)" = 1 ]; then a=$s; fi
      else
        if [ -z "$b" ] || [ "$(echo "$s < $b" | bc -l)" = 1 ]; then b=$s; fi
      fi
    done
  done
  printf '%.3f %.3f\n' "$a" "$b"
}

read -r t_gnu_split t_tool_split < <(best_pair gnu_split tool_split)
read -r t_gnu_join t_tool_join < <(best_pair gnu_join tool_join)
read -r t_dd _ < <(best_pair dd_copy true)

ratio() { printf '%.2f' "$(echo "$1 / $2" | bc -l)"; }
printf '%-34s %8ss   (%s parts)\n' "split -b $((part_kb * 1024))" "$t_gnu_split" "$gnu_parts"
printf '%-34s %8ss   %sx split   (goal <= 1.50, %s parts)\n' "split (F1)" "$t_tool_split" \
  "$(ratio "$t_tool_split" "$t_gnu_split")" "$parts"
printf '%-34s %8ss\n' "cat parts > out" "$t_gnu_join"
printf '%-34s %8ss   %sx cat   (goal <= 1.50)\n' "join (F2)" "$t_tool_join" \
  "$(ratio "$t_tool_join" "$t_gnu_join")"
printf '%-34s %8ss   split %sx, join %sx of it\n' "reference: dd bs=10240 (a copy)" "$t_dd" \
  "$(ratio "$t_tool_split" "$t_dd")" "$(ratio "$t_tool_join" "$t_dd")"
