"""The screen's redraws are bounded: through the real binary in tmux, a long job (F6 comparing two
1 GiB files, sparse so that they take no disk) sends at most one frame a frame interval apart,
apart from the short burst that answers the start key and its end screen, and once the end screen
is up only the clock's ticks go out. Every byte vdx sends is seen, with its time, through a tmux
control client."""

import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from vdxterm import VdxTerm, frames_of  # noqa: E402

SIZE = 1 << 30
INTERVAL_S = 0.016
IDLE_S = 2.5
WINDOW = 4


def main():
    binary = sys.argv[1]
    with tempfile.TemporaryDirectory(prefix="vdx-frames-e2e-") as root:
        for name in ("one.bin", "two.bin"):
            with open(os.path.join(root, name), "wb") as f:
                f.truncate(SIZE)
        with VdxTerm(binary, env={"HOME": root, "VDX_DRIVE_C": root}, cwd=root) as t:
            t.wait_for("VERDAX - MAINMENU", row=2, col=5)
            time.sleep(0.2)
            t.send("F6")
            t.wait_for("File 1: ", row=7, col=5)
            t.send("one.bin", "Enter")
            t.wait_for("File 1: ONE.BIN", row=7, col=5)
            t.send("two.bin", "Enter")
            t.wait_for("[SPACE] ... Continue", row=22, col=5)
            time.sleep(0.3)  # the prompt empties the keyboard before it waits
            ctl = t.control()
            try:
                _, t0 = ctl.send_command("send-keys -t %s Space" % t.target)
                t.wait_for("Any KEY to continue ....", row=13, col=28, timeout=120)
                t1 = time.monotonic()
                assert "Mismatches: 0 " in t.lines()[9], t.dump()
                time.sleep(0.2)  # the end screen is all out
                with ctl.lock:
                    job = [c for c in ctl.output if t0 <= c[0] <= t1]
                    seen = len(ctl.output)
                time.sleep(IDLE_S)
                with ctl.lock:
                    idle = ctl.output[seen:]
            finally:
                ctl.close()
            frames = frames_of(job)
            starts = [f[0] for f in frames]
            gaps = [b - a for a, b in zip(starts, starts[1:])]
            # Frames are timed as tmux reads them: on a loaded machine two frames sent an
            # interval apart may be read together after a stall. So the pacing is judged over
            # runs of WINDOW gaps, which a stall cannot squeeze; two runs may hold the burst
            # after the key, one the end screen.
            close = sum(1 for i in range(max(0, len(gaps) - WINDOW + 1))
                        if sum(gaps[i:i + WINDOW]) < WINDOW * INTERVAL_S * 0.75)
            assert close <= 3 * WINDOW, "%d runs of frames faster than the interval: %s" % (
                close, ["%.1f" % (g * 1000) for g in gaps])
            assert len(frames) <= 3 + (t1 - t0) / INTERVAL_S + 1, (len(frames), t1 - t0)
            ticks = frames_of(idle)
            assert len(ticks) <= IDLE_S + 1, ticks
            assert all(n <= 80 for _, n in ticks), "more than the clock went out: %s" % ticks
            t.send("q")
            t.wait_for("VERDAX - MAINMENU", row=2, col=5)
            time.sleep(0.2)
            t.send("Escape")
            assert t.wait_exit() == 0
    print("ok")


if __name__ == "__main__":
    main()
