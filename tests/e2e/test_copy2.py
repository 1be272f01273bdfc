"""COPY2 through the real binary in tmux with real key presses: X at the menu, CD into a folder,
COPY2 of several files of a few MiB, X during the copy, a command at the background prompt,
EXIT back to the copy screen, and every copy identical to its source (cmp).

A local disk copies a few MiB in milliseconds, faster than keys can be sent. While the job
runs, vdx is therefore run in short slices (SIGSTOP and SIGCONT in turns), as on a slow
machine with a slow disk; it sees nothing of this but a clock that jumps.

Run as: python3 test_copy2.py path/to/vdx
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from vdxterm import VdxTerm  # noqa: E402

MIB = 1024 * 1024
FILES = {"PART%d.BIN" % i: 8 * MIB + 1000 * i for i in range(1, 9)}
BANNER = "TYPE [EXIT] TO RETURN TO VERDAX ...."


class Slices:
    """Runs vdx in short slices while a test waits for its screen: the process is stopped
    (SIGSTOP), let run for `run_s` (SIGCONT), stopped again, and the screen is looked at while
    it stands still. Between waits it stays stopped, so the copy moves only a few MiB per step
    and keys sent meanwhile wait in the terminal as typed ahead."""

    def __init__(self, term, pid, run_s=0.0002):
        self.t, self.pid, self.run_s = term, pid, run_s
        self.stopped = False
        # On a busy machine this process may get the processor back late, and vdx would run on
        # meanwhile: where allowed, it takes it back at once (real-time, not passed to its
        # children).
        self.realtime = False
        try:
            os.sched_setscheduler(0, os.SCHED_FIFO | os.SCHED_RESET_ON_FORK, os.sched_param(1))
            self.realtime = True
        except (AttributeError, PermissionError, OSError):
            pass

    def hold(self):
        if not self.stopped:
            os.kill(self.pid, signal.SIGSTOP)
            self.stopped = True

    def done(self):
        """vdx runs freely again."""
        self.release()
        if self.realtime:
            os.sched_setscheduler(0, os.SCHED_OTHER, os.sched_param(0))

    def release(self):
        if self.stopped:
            os.kill(self.pid, signal.SIGCONT)
            self.stopped = False

    def wait_for(self, text, row=None, col=None, timeout=30.0):
        deadline = time.monotonic() + timeout
        while True:
            self.release()
            time.sleep(self.run_s)
            self.hold()
            # vdx sends its screen at most 60 times a second: after this pause the next slice
            # shows what it has done, and the terminal has taken in what it wrote.
            time.sleep(0.017)
            lines = self.t.lines()
            if row is None:
                if any(text in l for l in lines):
                    return
            elif (lines[row - 1][col - 1:col - 1 + len(text)] == text if col
                  else text in lines[row - 1]):
                return
            if time.monotonic() > deadline:
                self.release()
                raise AssertionError("timed out waiting for %r; screen:\n%s" % (text, self.t.dump()))


def main():
    binary = sys.argv[1]
    root = tempfile.mkdtemp(prefix="vdx-copy2-e2e-")
    slices = None
    try:
        work = os.path.join(root, "Work")
        out = os.path.join(root, "OUT")
        os.mkdir(work)
        os.mkdir(out)
        for name, size in FILES.items():
            with open(os.path.join(work, name), "wb") as f:
                f.write(os.urandom(size))
        with open(os.path.join(work, "notes.txt"), "w") as f:
            f.write("not copied\n")
        env = {"HOME": root, "VDX_DRIVE_C": root}
        with VdxTerm(binary, env=env, cwd=root) as t:
            t.wait_for("VERDAX - MAINMENU", row=2, col=5)
            time.sleep(0.2)  # the menu empties the keyboard before it waits
            t.send("x")
            t.wait_for("C:\\>", row=3, col=1)
            t.send("cd work", "Enter")
            t.wait_for("C:\\Work>")
            t.send("copy2 *.bin ..\\out")
            t.wait_for("copy2 *.bin ..\\out")

            slices = Slices(t, t.wait_pid())
            slices.hold()
            t.send("Enter")
            slices.wait_for("Copying to: C:\\OUT\\PART", row=9)
            slices.wait_for("[X] .... Exit to MS-DOS", row=13)
            t.send("x")
            slices.wait_for(BANNER, row=1, col=1)
            slices.wait_for("C:\\Work>", row=3, col=1)
            slices.wait_for(" %", row=4)  # the share of the job, at (73,4)

            # A command runs while the copy waits; the partial copies are already there.
            t.send("dir ..\\out", "Enter")
            slices.wait_for(" bytes free")
            assert "PART1    BIN" in "\n".join(t.lines()), t.dump()
            t.send("copy2 *.* ..\\out", "Enter")  # not a second job
            slices.wait_for("COPY2 is copying already")
            share = t.text_at(4, 73, 8)

            t.send("exit", "Enter")
            slices.wait_for("Copying to: C:\\OUT\\PART", row=9)
            slices.wait_for("Remaining: ", row=10)
            assert BANNER not in t.lines()[0], t.dump()
            print("back on the copy screen at " + share.strip())
            slices.done()
            slices = None

            # The job ends on the copy screen and goes back to the program's prompt.
            t.wait_for("C:\\Work>", row=2, col=1, timeout=30)
            for name in FILES:
                r = subprocess.run(["cmp", os.path.join(work, name), os.path.join(out, name)])
                assert r.returncode == 0, "%s differs from its copy" % name
            assert sorted(os.listdir(out)) == sorted(FILES), os.listdir(out)
            assert not os.path.exists(os.path.join(root, "VDX.DIR"))

            t.send("exit", "Enter")
            t.wait_for("VERDAX - MAINMENU", row=2, col=5)
            time.sleep(0.2)
            t.send("Escape")
            assert t.wait_exit() == 0
    finally:
        if slices is not None:
            slices.done()
        shutil.rmtree(root, ignore_errors=True)
    print("ok")


if __name__ == "__main__":
    main()
