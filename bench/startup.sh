#!/usr/bin/env bash
# Measures how long vdx takes from exec to a drawn main menu: vdx runs on a pseudo-terminal of
# 80 x 25 and the time is taken from just before exec until the whole menu, its last line
# ("Quit") and the clock, has arrived on the terminal. ESC ends each run. Goal: at most 15 ms.
#
#   bench/startup.sh [runs, default 20]
#
# BUILD_DIR: the build to use (default build-bench, configured as Release).
# BENCH_VDX: an already built vdx; skips the build.
# TERM_TYPE: TERM for vdx (default xterm-256color).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
runs="${1:-20}"

vdx="${BENCH_VDX:-}"
if [ -z "$vdx" ]; then
  build="${BUILD_DIR:-$here/build-bench}"
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  ninja -C "$build" vdx >/dev/null
  vdx="$build/vdx"
fi

exec python3 - "$vdx" "$runs" "${TERM_TYPE:-xterm-256color}" <<'EOF'
import fcntl
import os
import re
import select
import shutil
import statistics
import struct
import sys
import tempfile
import termios
import time

vdx, runs, term = os.path.abspath(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
MENU_DONE = b"Quit"  # the menu's last line
CLOCK = re.compile(rb"\d:[0-5]\d:[0-5]\d")  # the clock in the frame


def drawn(seen):
    return MENU_DONE in seen and CLOCK.search(seen) is not None


def read_until(fd, deadline):
    seen = b""
    while not drawn(seen):
        left = deadline - time.monotonic()
        if left <= 0:
            raise SystemExit("startup: no menu within the time limit")
        r, _, _ = select.select([fd], [], [], left)
        if r:
            try:
                chunk = os.read(fd, 65536)
            except OSError:
                chunk = b""
            if not chunk:
                raise SystemExit("startup: vdx ended before the menu was drawn")
            seen += chunk
    return seen


def one_run(home):
    env = dict(os.environ, TERM=term, HOME=home, VDX_DRIVE_C=home, LINES="25", COLUMNS="80")
    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    start = time.monotonic()
    pid = os.fork()
    if pid == 0:
        os.setsid()
        fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
        for fd in (0, 1, 2):
            os.dup2(slave, fd)
        os.close(master)
        os.close(slave)
        os.execve(vdx, [vdx], env)
    os.close(slave)
    read_until(master, start + 10)
    took = time.monotonic() - start
    os.write(master, b"\x1b")
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:  # drain until vdx has ended
        r, _, _ = select.select([master], [], [], 0.1)
        if r:
            try:
                if not os.read(master, 65536):
                    break
            except OSError:
                break
        done, _ = os.waitpid(pid, os.WNOHANG)
        if done:
            pid = 0
            break
    if pid:
        os.waitpid(pid, 0)
    os.close(master)
    return took * 1000.0


home = tempfile.mkdtemp(prefix="vdx-bench-startup-")
try:
    one_run(home)  # binary and libraries in the page cache
    times = sorted(one_run(home) for _ in range(runs))
finally:
    shutil.rmtree(home, ignore_errors=True)
median = statistics.median(times)
print("== start-up, exec to drawn main menu, TERM=%s, %d runs" % (term, runs))
print("start-up: best %.1f ms, median %.1f ms, worst %.1f ms   goal <= 15 ms"
      % (times[0], median, times[-1]))
sys.exit(0 if median <= 15.0 else 1)
EOF
