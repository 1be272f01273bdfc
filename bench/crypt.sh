#!/usr/bin/env bash
# Encrypts and decrypts one file through the real tool code (bench/crypt_driver.cpp) and, in the
# same run and on the same file, copies it with cat: the floor for a pass over every byte.
# Prints the times and the ratios tool / cat. Goal: within 2x of cat.
#
#   bench/crypt.sh [size in MiB, default 256]
#
# BENCH_DIR: where the work files go (default a fresh directory under /var/tmp, removed after).
# BUILD_DIR: the build to use (default build-bench, configured as Release).
# BENCH_CRYPT: an already built driver; skips the build.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
size_mib="${1:-256}"
runs="${RUNS:-3}"

driver="${BENCH_CRYPT:-}"
if [ -z "$driver" ]; then
  build="${BUILD_DIR:-$here/build-bench}"
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  if ! ninja -C "$build" bench_crypt >/dev/null; then
    echo "crypt.sh: cannot build bench_crypt (bench/crypt_driver.cpp) in $build" >&2
    exit 1
  fi
  driver="$build/bench_crypt"
fi

work="${BENCH_DIR:-}"
cleanup=""
if [ -z "$work" ]; then
  work="$(mktemp -d /var/tmp/vdx-bench-crypt.XXXXXX)"
  cleanup="$work"
fi
trap '[ -n "$cleanup" ] && rm -rf "$cleanup"' EXIT
mkdir -p "$work/ENC" "$work/DEC"

echo "== crypt: ${size_mib} MiB, best of $runs runs, in $work"
head -c "$((size_mib * 1024 * 1024 + 4321))" /dev/urandom >"$work/DATA.BIN"
cat "$work/DATA.BIN" >/dev/null  # the source in the page cache for every contender

# Seconds (wall clock) of the fastest of $runs runs of a command.
best() {
  local times="" t0 t1
  for _ in $(seq "$runs"); do
    t0=$(date +%s.%N)
    "$@"
    t1=$(date +%s.%N)
    times="$times $t0:$t1"
  done
  echo "$times" | awk '{ for (i = 1; i <= NF; i++) { split($i, t, ":"); s = t[2] - t[1];
                         if (i == 1 || s < b) b = s } printf "%.3f", b }'
}

cat_copy() { cat "$work/DATA.BIN" >"$work/COPY.BIN"; }
# The same bytes moved in the tools' 10240-byte reads and writes, without the transform: what
# the block size alone costs.
dd_blocks() { dd if="$work/DATA.BIN" of="$work/COPY.BIN" bs=10240 status=none; }
encrypt() { "$driver" encrypt "$work" DATA.BIN ENC Bench-Pw; }
decrypt() { "$driver" decrypt "$work" ENC\\DATA.ZZZ DEC Bench-Pw; }

t_cat=$(best cat_copy)
t_dd=$(best dd_blocks)
t_enc=$(best encrypt)
t_dec=$(best decrypt)
cmp "$work/DATA.BIN" "$work/DEC/DATA.BIN"  # the round trip must give every byte back

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
printf '%-26s %8ss\n' "cat DATA.BIN > COPY.BIN" "$t_cat"
printf '%-26s %8ss   %sx cat\n' "dd bs=10240 (no transform)" "$t_dd" "$(ratio "$t_dd" "$t_cat")"
printf '%-26s %8ss   %sx cat\n' "encrypt (F3)" "$t_enc" "$(ratio "$t_enc" "$t_cat")"
printf '%-26s %8ss   %sx cat\n' "decrypt (F4)" "$t_dec" "$(ratio "$t_dec" "$t_cat")"
