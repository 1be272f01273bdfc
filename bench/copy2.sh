#!/usr/bin/env bash
# Copies files with the real COPY2 job (bench/copy2_driver.cpp) and, in the same run and on the
# same files, with GNU cp. Prints the times, the ratios and the swing between runs.
#   - one file of 512 MiB:          COPY2 BIG.BIN against `cp BIG.BIN`.   Goal: within 1.3x of cp.
#   - 2,000 small files (1-64 kB):  COPY2 SMALL\*.* against `cp SMALL/*`. Goal: within 1.3x of cp.
#   - the 512 MiB file copied at the background prompt with no key pressed, against the same
#     job on the copy screen.                                Goal: at least 80 % of its speed.
# Every result is checked (cmp) before its time is taken.
#
#   bench/copy2.sh [size of the large file in MiB, default 512]
#
# RUNS: runs of each command (default 5). BENCH_DIR: where the work files go (default a fresh
# directory under /var/tmp, removed after). BUILD_DIR: the build to use (default build-bench,
# configured as Release). BENCH_COPY2: an already built driver; skips the build.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
size_mib="${1:-512}"
runs="${RUNS:-5}"
small_files=2000

driver="${BENCH_COPY2:-}"
if [ -z "$driver" ]; then
  build="${BUILD_DIR:-$here/build-bench}"
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  ninja -C "$build" bench_copy2 >/dev/null
  driver="$build/bench_copy2"
fi

work="${BENCH_DIR:-}"
cleanup=""
if [ -z "$work" ]; then
  work="$(mktemp -d /var/tmp/vdx-bench-copy2.XXXXXX)"
  cleanup="$work"
fi
trap '[ -n "$cleanup" ] && rm -rf "$cleanup"' EXIT
mkdir -p "$work/SMALL" "$work/OUT"

echo "== copy2: one file of ${size_mib} MiB and $small_files small files, best of $runs runs" \
  "each, in $work"
# A size that is not a whole number of blocks, so the short last block is in the run too.
head -c "$((size_mib * 1024 * 1024 + 4321))" /dev/urandom >"$work/BIG.BIN"
python3 "$here/bench/make_small.py" "$work/SMALL" "$small_files"
cat "$work/BIG.BIN" "$work"/SMALL/* >/dev/null  # in the page cache

# Each command starts from an empty destination; emptying it is not timed.
fresh() { rm -rf "$work/OUT" && mkdir "$work/OUT"; }
copy2_big() { "$driver" "$work" BIG.BIN OUT; }
copy2_big_bg() { "$driver" "$work" BIG.BIN OUT background; }
cp_big() { cp "$work/BIG.BIN" "$work/OUT/"; }
copy2_small() { "$driver" "$work" 'SMALL\*.*' OUT; }
cp_small() { cp "$work"/SMALL/* "$work/OUT/"; }

# The results must be right before their times mean anything.
check_big() { cmp "$work/BIG.BIN" "$work/OUT/BIG.BIN"; }
check_small() {
  [ "$(ls "$work/OUT" | wc -l)" = "$small_files" ] || { echo "small files missing" >&2; exit 1; }
  for f in "$work"/SMALL/*; do cmp "$f" "$work/OUT/$(basename "$f")"; done
}
for cmd in copy2_big copy2_big_bg cp_big; do fresh; "$cmd"; check_big; done
for cmd in copy2_small cp_small; do fresh; "$cmd"; check_small; done

# Runs the commands in turns, $runs times, each from an empty destination and after a sync so
# that none pays for another's writeback. Prints "best worst" seconds per command, in order.
best_worst() {
  local -a best worst
  local i t0 t1 s
  for _ in $(seq "$runs"); do
    i=0
    for cmd in "$@"; do
      fresh
      sync
      t0=$(date +%s.%N)
      "$cmd" >/dev/null
      t1=$(date +%s.%N)
      s=$(echo "$t1 - $t0" | bc -l)
      if [ -z "${best[$i]:-}" ] || [ "$(echo "$s < ${best[$i]}" | bc -l)" = 1 ]; then best[$i]=$s; fi
      if [ -z "${worst[$i]:-}" ] || [ "$(echo "$s > ${worst[$i]}" | bc -l)" = 1 ]; then worst[$i]=$s; fi
      i=$((i + 1))
    done
  done
  for i in "${!best[@]}"; do printf '%.3f %.3f ' "${best[$i]}" "${worst[$i]}"; done
  echo
}

read -r b_cp_big w_cp_big b_copy2_big w_copy2_big b_bg w_bg \
  < <(best_worst cp_big copy2_big copy2_big_bg)
read -r b_cp_small w_cp_small b_copy2_small w_copy2_small < <(best_worst cp_small copy2_small)
fresh

ratio() { printf '%.2f' "$(echo "$1 / $2" | bc -l)"; }
swing() { printf '%.0f%%' "$(echo "($2 - $1) / $1 * 100" | bc -l)"; }
row() {  # label best worst [comparison]
  printf '%-40s %8ss   swing %5s   %s\n' "$1" "$2" "$(swing "$2" "$3")" "${4:-}"
}
row "cp BIG.BIN (${size_mib} MiB)" "$b_cp_big" "$w_cp_big"
row "COPY2 BIG.BIN" "$b_copy2_big" "$w_copy2_big" \
  "$(ratio "$b_copy2_big" "$b_cp_big")x cp   (goal <= 1.30)"
row "COPY2 BIG.BIN at the background prompt" "$b_bg" "$w_bg" \
  "$(printf '%.0f' "$(echo "$b_copy2_big / $b_bg * 100" | bc -l)") % of the copy screen's speed   (goal >= 80 %)"
row "cp SMALL/* ($small_files files)" "$b_cp_small" "$w_cp_small"
row "COPY2 SMALL\\*.*" "$b_copy2_small" "$w_copy2_small" \
  "$(ratio "$b_copy2_small" "$b_cp_small")x cp   (goal <= 1.30)"
