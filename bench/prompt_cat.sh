#!/usr/bin/env bash
# How fast the prompt's console takes a flood of output: `cat` of a 10 MiB text file at the
# program's own prompt (X at the menu; cat runs in vdx's pseudo-terminal, through libvterm into
# the console, and from there to tmux), against the same `cat` straight in an 80 x 25 tmux pane.
# Each run times cat itself inside its terminal (it finishes when the terminal has taken
# everything but a last buffer), then waits until the prompt or the shell is back.
# Goal: vdx within 2x of tmux alone.
#
#   bench/prompt_cat.sh [size in MiB, default 10]
#
# BUILD_DIR: the build to use (default build-bench, configured as Release).
# BENCH_VDX: an already built vdx; skips the build.
# RUNS: runs of each, the best counts (default 3).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
size_mib="${1:-10}"

vdx="${BENCH_VDX:-}"
if [ -z "$vdx" ]; then
  build="${BUILD_DIR:-$here/build-bench}"
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  ninja -C "$build" vdx >/dev/null
  vdx="$build/vdx"
fi

exec python3 - "$here" "$vdx" "$size_mib" "${RUNS:-3}" <<'EOF'
import os
import random
import shutil
import sys
import tempfile
import time

here, vdx, size_mib, runs = sys.argv[1], os.path.abspath(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
sys.path.insert(0, os.path.join(here, "tests", "e2e"))
from vdxterm import VdxTerm  # noqa: E402

home = tempfile.mkdtemp(prefix="vdx-bench-cat-")
big = os.path.join(home, "big.txt")
rng = random.Random(1)
words = ["alpha", "beta", "gamma", "delta", "file", "data", "some", "text", "lorem", "ipsum"]
with open(big, "w") as f:
    written = 0
    while written < size_mib * 1024 * 1024:
        line = " ".join(rng.choice(words) for _ in range(rng.randint(3, 14))) + "\n"
        f.write(line)
        written += len(line)
with open(big, "rb") as f:
    f.read()  # in the page cache for both

# Times cat inside the terminal in nanoseconds and writes them to a file.
def timed_cat(stamp):
    return ("sh -c 'a=$(date +%%s%%N); cat big.txt; b=$(date +%%s%%N); echo $a $b > %s'"
            % os.path.basename(stamp))


def read_stamp(path, t, what):
    t.wait_until(lambda: os.path.exists(path) and os.path.getsize(path) > 0, what, timeout=120)
    time.sleep(0.05)
    with open(path) as f:
        a, b = f.read().split()
    os.remove(path)
    return (int(b) - int(a)) / 1e9


def run_tmux():
    stamp = os.path.join(home, "tmux.stamp")
    t = VdxTerm("/bin/sh", args=["-c", timed_cat(stamp) + "; echo BACK; exec sleep 1000"],
                cwd=home)
    with t:
        s = read_stamp(stamp, t, "cat in tmux")
        t.wait_for("BACK", timeout=60)
    return s


def run_vdx(t):
    stamp = os.path.join(home, "vdx.stamp")
    t.send(timed_cat(stamp), "Enter")
    s = read_stamp(stamp, t, "cat at the vdx prompt")
    t.wait_for("C:\\>", row=25, timeout=60)
    t.send("cls", "Enter")
    t.wait_for("C:\\>", row=2, timeout=10)  # after CLS the prompt follows a line end
    return s


tmux_best = min(run_tmux() for _ in range(runs))
with VdxTerm(vdx, env={"HOME": home, "VDX_DRIVE_C": home}, cwd=home) as t:
    t.wait_for("VERDAX - MAINMENU", row=2, col=5, timeout=20)
    time.sleep(0.2)
    t.send("x")
    t.wait_for("C:\\>", row=3, timeout=10)
    vdx_best = min(run_vdx(t) for _ in range(runs))
    t.send("exit", "Enter")
    t.wait_for("VERDAX - MAINMENU", row=2, col=5, timeout=10)
    time.sleep(0.2)
    t.send("Escape")
    t.wait_exit(timeout=10)

shutil.rmtree(home, ignore_errors=True)
ratio = vdx_best / tmux_best
print("== cat of %d MiB at the prompt, best of %d" % (size_mib, runs))
print("tmux alone: %.3f s   vdx prompt: %.3f s   ratio %.2f   goal <= 2.0"
      % (tmux_best, vdx_best, ratio))
sys.exit(0 if ratio <= 2.0 else 1)
EOF
