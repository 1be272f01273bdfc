#!/usr/bin/env bash
# Leaves vdx idle in an 80 x 25 tmux pane, first at the main menu, then at a line prompt (F1's
# "File to split:" with its blinking underscore), and measures what the idle program costs in
# each: its CPU time (utime + stime from /proc/<pid>/stat) as a share of one core, its wake-ups a
# second (context switches from /proc/<pid>/status), and the bytes it sends to the terminal per
# second (vdx runs under script(1), whose typescript counts them).
# Goal: at most 0.3 % of one core and 10 wake-ups a second in both, only the changes on the wire.
#
#   bench/idle.sh [seconds each, default 20]
#
# BUILD_DIR: the build to use (default build-bench, configured as Release).
# BENCH_VDX: an already built vdx; skips the build.
# TERM_TYPE: TERM inside the pane (default xterm-256color).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-20}"

vdx="${BENCH_VDX:-}"
if [ -z "$vdx" ]; then
  build="${BUILD_DIR:-$here/build-bench}"
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  ninja -C "$build" vdx >/dev/null
  vdx="$build/vdx"
fi

exec python3 - "$here" "$vdx" "$seconds" "${TERM_TYPE:-xterm-256color}" <<'EOF'
import os
import shutil
import sys
import tempfile
import time

here, vdx, seconds, term = sys.argv[1], os.path.abspath(sys.argv[2]), float(sys.argv[3]), sys.argv[4]
sys.path.insert(0, os.path.join(here, "tests", "e2e"))
from vdxterm import VdxTerm  # noqa: E402

TICK = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICK  # utime, stime


def wakeups(pid):
    n = 0
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                n += int(line.split()[1])
    return n


def find_vdx():
    target = os.path.realpath(vdx)
    for name in os.listdir("/proc"):
        if name.isdigit():
            try:
                if os.path.realpath("/proc/%s/exe" % name) == target:
                    return int(name)
            except OSError:
                pass
    return None


def measure(t, pid, what, check):
    time.sleep(1.0)  # past the first full frame
    cpu0, wake0, bytes0, t0 = (cpu_seconds(pid), wakeups(pid), os.path.getsize(typescript),
                               time.monotonic())
    time.sleep(seconds)
    cpu1, wake1, bytes1, t1 = (cpu_seconds(pid), wakeups(pid), os.path.getsize(typescript),
                               time.monotonic())
    wall = t1 - t0
    cpu_pct = 100.0 * (cpu1 - cpu0) / wall
    wake_rate = (wake1 - wake0) / wall
    print("== idle %s, TERM=%s, %.1f s" % (what, term, wall))
    print("cpu: %.3f %% of one core (%.2f s)   goal <= 0.3 %%" % (cpu_pct, cpu1 - cpu0))
    print("wake-ups: %.1f a second   goal <= 10" % wake_rate)
    print("terminal output: %.0f bytes/s" % ((bytes1 - bytes0) / wall))
    if not check():
        print("warning: the screen was not the expected one at the end")
    return cpu_pct <= 0.3 and wake_rate <= 10


home = tempfile.mkdtemp(prefix="vdx-bench-idle-")
typescript = os.path.join(home, "typescript")
with VdxTerm("/usr/bin/script", term=term, env={"HOME": home, "VDX_DRIVE_C": home},
             args=["-q", "-f", "-c", vdx, typescript]) as t:
    t.wait_for("VERDAX - MAINMENU", row=2, col=5, timeout=20)
    pid = None
    deadline = time.monotonic() + 10
    while pid is None and time.monotonic() < deadline:
        pid = find_vdx()
        time.sleep(0.05)
    if pid is None:
        sys.exit("idle: vdx process not found")
    ok = measure(t, pid, "main menu", lambda: t.text_at(2, 5, 17) == "VERDAX - MAINMENU")
    t.send("F1")
    t.wait_for("VERDAX - SPLITTING FILE", row=2, col=5)
    ok = measure(t, pid, "line prompt", lambda: t.text_at(2, 5, 23) == "VERDAX - SPLITTING FILE") \
        and ok
    t.send("Enter")
    t.wait_for("VERDAX - MAINMENU", row=2, col=5)
    t.send("Escape")
    t.wait_exit(timeout=10)

shutil.rmtree(home, ignore_errors=True)
sys.exit(0 if ok else 1)
EOF
