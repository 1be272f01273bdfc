#!/usr/bin/env bash
# Compares files through the real tool code (bench/compare_driver.cpp) and, in the same run and
# on the same files, with GNU cmp. Prints the times and the ratios tool / cmp.
#   - two identical files: against `cmp A B`.                  Goal: within 1.2x of cmp.
#   - files differing in 1 % of their bytes: against `cmp -l A C | wc -l`, which counts the
#     differing bytes as the tool does.                           Goal: faster than that.
#
#   bench/compare.sh [size in MiB, default 512]
#
# BENCH_DIR: where the work files go (default a fresh directory under /var/tmp, removed after).
# BUILD_DIR: the build to use (default build-bench, configured as Release).
# BENCH_COMPARE: an already built driver; skips the build.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
size_mib="${1:-512}"
runs="${RUNS:-3}"

driver="${BENCH_COMPARE:-}"
if [ -z "$driver" ]; then
  build="${BUILD_DIR:-$here/build-bench}"
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  ninja -C "$build" bench_compare >/dev/null
  driver="$build/bench_compare"
fi

work="${BENCH_DIR:-}"
cleanup=""
if [ -z "$work" ]; then
  work="$(mktemp -d /var/tmp/vdx-bench-compare.XXXXXX)"
  cleanup="$work"
fi
trap '[ -n "$cleanup" ] && rm -rf "$cleanup"' EXIT

echo "== compare: ${size_mib} MiB, best of $runs runs, in $work"
# A size that is not a whole number of blocks, so the short last block is in the run too.
head -c "$((size_mib * 1024 * 1024 + 4321))" /dev/urandom >"$work/A.BIN"
cp "$work/A.BIN" "$work/B.BIN"
# C: every 100th byte changed (1 %).
python3 - "$work/A.BIN" "$work/C.BIN" <<'PY'
import sys
data = bytearray(open(sys.argv[1], "rb").read())
flip = bytes((b ^ 0x5A) for b in range(256))
data[::100] = data[::100].translate(flip)
open(sys.argv[2], "wb").write(data)
PY
cat "$work/A.BIN" "$work/B.BIN" "$work/C.BIN" >/dev/null  # all in the page cache

# Seconds of the fastest of $runs runs of a command (its output is dropped).
best() {
  local best_s="" t0 t1 s
  for _ in $(seq "$runs"); do
    t0=$(date +%s.%N)
    "$@" >/dev/null || true  # cmp exits 1 on differing files; the results are checked first
    t1=$(date +%s.%N)
    s=$(echo "$t1 - $t0" | bc -l)
    if [ -z "$best_s" ] || [ "$(echo "$s < $best_s" | bc -l)" = 1 ]; then best_s=$s; fi
  done
  printf '%.3f' "$best_s"
}

cmp_same() { cmp "$work/A.BIN" "$work/B.BIN"; }
cmp_count() { { cmp -l "$work/A.BIN" "$work/C.BIN" || true; } | wc -l; }
tool_same() { "$driver" "$work/A.BIN" "$work/B.BIN"; }
tool_count() { "$driver" "$work/A.BIN" "$work/C.BIN"; }

# The tool's numbers must be cmp's before its times mean anything.
want_count=$(cmp_count)
got_same=$(tool_same)
got_count=$(tool_count)
if [ "$got_same" != "mismatches 0 first -" ] ||
   [ "$got_count" != "mismatches $want_count first 1" ]; then
  echo "tool and cmp disagree: '$got_same', '$got_count' (cmp -l counts $want_count)" >&2
  exit 1
fi

t_cmp_same=$(best cmp_same)
t_tool_same=$(best tool_same)
t_cmp_count=$(best cmp_count)
t_tool_count=$(best tool_count)

ratio() { printf '%.2f' "$(echo "$1 / $2" | bc -l)"; }
printf '%-34s %8ss\n' "cmp A B (identical)" "$t_cmp_same"
printf '%-34s %8ss   %sx cmp   (goal <= 1.20)\n' "compare (F6), identical" "$t_tool_same" \
  "$(ratio "$t_tool_same" "$t_cmp_same")"
printf '%-34s %8ss   (%s differing bytes)\n' "cmp -l A C | wc -l (1 % differ)" "$t_cmp_count" \
  "$want_count"
printf '%-34s %8ss   %sx cmp -l   (goal < 1.00)\n' "compare (F6), 1 % differ" "$t_tool_count" \
  "$(ratio "$t_tool_count" "$t_cmp_count")"
