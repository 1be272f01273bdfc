#!/usr/bin/env bash
# Leaves vdx idle at the main menu in an 80 x 25 tmux pane and measures what the idle program
# costs: its CPU time (utime + stime from /proc/<pid>/stat) as a share of one core, and the bytes
# it sends to the terminal per second (vdx runs under script(1), whose typescript counts them).
# Goal: below 1 % of one core, and only the clock's changes on the wire.
#
#   bench/idle.sh [seconds, default 10]
#
# BUILD_DIR: the build to use (default build-bench, configured as Release).
# BENCH_VDX: an already built vdx; skips the build.
# TERM_TYPE: TERM inside the pane (default xterm-256color).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-10}"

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
    time.sleep(1.0)  # past the first full frame
    cpu0, bytes0, t0 = cpu_seconds(pid), os.path.getsize(typescript), time.monotonic()
    time.sleep(seconds)
    cpu1, bytes1, t1 = cpu_seconds(pid), os.path.getsize(typescript), time.monotonic()
    clock_ok = t.text_at(2, 5, 17) == "VERDAX - MAINMENU"
    t.send("Escape")
    t.wait_exit(timeout=10)

shutil.rmtree(home, ignore_errors=True)
wall = t1 - t0
cpu_pct = 100.0 * (cpu1 - cpu0) / wall
rate = (bytes1 - bytes0) / wall
print("== idle main menu, TERM=%s, %.1f s" % (term, wall))
print("cpu: %.2f %% of one core (%.2f s)   goal < 1 %%" % (cpu_pct, cpu1 - cpu0))
print("terminal output: %.0f bytes/s" % rate)
if not clock_ok:
    print("warning: the menu was not on the screen at the end")
sys.exit(0 if cpu_pct < 1.0 else 1)
EOF
