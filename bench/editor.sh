#!/usr/bin/env bash
# Runs the byte editor's whole-file functions through the real tool code
# (bench/editor_driver.cpp) and, in the same run and on the same 512 MiB text file, their GNU
# peers. Before each timed run the page cache is written out (sync); tool and peer take turns.
# Prints the best time of each, the swing between its runs and the ratio tool / peer.
#   - Search & Change (F3) of one byte value in place, against `tr` writing a changed copy.
#                                                          Goal: no slower than tr.
#   - Search String (F4), SPACE at every hit, against `grep -c -F -i`: a text that is absent,
#     one that stands once in every 4 KiB, and a common word (in most lines, several times in
#     some).                                                Goal: within 1.5x of grep.
#
#   bench/editor.sh [size in MiB, default 512]
#
# RUNS: timed runs of each (default 5). BENCH_DIR: where the work files go (default a fresh
# directory under /var/tmp, removed after). BUILD_DIR: the build to use (default build-bench,
# configured as Release). BENCH_EDITOR: an already built driver; skips the build.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
size_mib="${1:-512}"
runs="${RUNS:-5}"

driver="${BENCH_EDITOR:-}"
if [ -z "$driver" ]; then
  build="${BUILD_DIR:-$here/build-bench}"
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  if ! ninja -C "$build" bench_editor >/dev/null; then
    echo "editor.sh: cannot build bench_editor (bench/editor_driver.cpp) in $build" >&2
    exit 1
  fi
  driver="$build/bench_editor"
fi

work="${BENCH_DIR:-}"
cleanup=""
if [ -z "$work" ]; then
  work="$(mktemp -d /var/tmp/vdx-bench-editor.XXXXXX)"
  cleanup="$work"
fi
trap '[ -n "$cleanup" ] && rm -rf "$cleanup"' EXIT
export LC_ALL=C  # grep and tr at their fastest, byte by byte

echo "== editor: ${size_mib} MiB, best of $runs runs, in $work"
python3 "$here/bench/make_text.py" "$work/TEXT.BIN" "$size_mib"

# Times of one command, in turn with its peer: "best swing" per command, seconds.
declare -A times
timed() {  # name command...
  local name="$1" t0 t1
  shift
  sync
  t0=$(date +%s.%N)
  "$@" >"$work/OUT"  # not /dev/null: grep would stop at its first match
  t1=$(date +%s.%N)
  times[$name]="${times[$name]:-} $(echo "$t1 - $t0" | bc -l)"
}
best() { echo "${times[$1]}" | awk '{ b = $1; for (i = 2; i <= NF; i++) if ($i < b) b = $i;
                                       printf "%.3f", b }'; }
swing() { echo "${times[$1]}" | awk '{ b = $1; w = $1; for (i = 2; i <= NF; i++) {
                                         if ($i < b) b = $i; if ($i > w) w = $i }
                                       printf "%.0f%%", (w - b) / b * 100 }'; }

# The byte the replacement changes and back: every run changes the same bytes, and the file is
# the same again after each pair of runs.
count_a=$(tr -cd 'a' <"$work/TEXT.BIN" | wc -c)
tool_replace() { "$driver" replace "$work/TEXT.BIN" "$1" "$2"; }
tr_copy() { tr 'a' '\001' <"$work/TEXT.BIN" >"$work/COPY.BIN"; }

# The tool's results must be the peers' before its times mean anything.
got=$(tool_replace 97 1)
tr 'a' '\001' <"$work/TEXT.BIN" >"$work/COPY.BIN"  # the original changed, once more: a no-op
got_back=$(tool_replace 1 97)
tr_copy
if [ "$got" != "replaced $count_a" ] || [ "$got_back" != "replaced $count_a" ]; then
  echo "tool and tr disagree: '$got', '$got_back' (tr counts $count_a)" >&2
  exit 1
fi
tool_replace 97 1 >/dev/null
cmp "$work/TEXT.BIN" "$work/COPY.BIN"  # the file in place is tr's copy
tool_replace 1 97 >/dev/null

grep_count() { grep -c -F -i "$1" "$work/TEXT.BIN" || true; }  # 1 when nothing is found
texts=(zebrafish verdax the)
labels=("absent" "every 4 KiB" "common word")
for text in "${texts[@]}"; do
  want=$({ grep -o -F -i "$text" "$work/TEXT.BIN" || true; } | wc -l)
  got=$("$driver" search "$work/TEXT.BIN" "$text")
  if [ "$got" != "hits $want" ]; then
    echo "tool and grep -o disagree on $text: '$got' (grep -o finds $want)" >&2
    exit 1
  fi
done

for run in $(seq "$runs"); do
  # Even runs change the bytes back: each run replaces the same count.
  if [ $((run % 2)) = 1 ]; then timed replace tool_replace 97 1; else timed replace tool_replace 1 97; fi
  timed tr tr_copy
  for text in "${texts[@]}"; do
    timed "search $text" "$driver" search "$work/TEXT.BIN" "$text"
    timed "grep $text" grep_count "$text"
  done
done
[ $((runs % 2)) = 1 ] && tool_replace 1 97 >/dev/null

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
line() {  # label name peer-name goal
  printf '%-52s %7ss  swing %4s' "$1" "$(best "$2")" "$(swing "$2")"
  [ -n "$3" ] && printf '   %sx %s (goal %s)' "$(ratio "$(best "$2")" "$(best "$3")")" "$3" "$4"
  printf '\n'
}
line "tr a '\\001' > COPY.BIN" tr "" ""
line "Search & Change 97 => 1 ($count_a bytes)" replace tr "<= 1.00"
for i in "${!texts[@]}"; do
  text=${texts[$i]}
  hits=$({ grep -o -F -i "$text" "$work/TEXT.BIN" || true; } | wc -l)
  line "grep -c -F -i $text" "grep $text" "" ""
  line "Search String $text (${labels[$i]}, $hits hits)" "search $text" "grep $text" "<= 1.50"
done
