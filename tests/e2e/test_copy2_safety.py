"""COPY2 through the real binary while the names around it change: a hard link made at a
target's name during the job is refused when that file's turn comes (the source is not
emptied), and SIGTERM or SIGHUP while a job runs, on the copy screen or at the background
prompt, removes the partial copy, which has its final name, and keeps the finished ones.

vdx runs in short slices (SIGSTOP and SIGCONT, as in test_copy2.py), so the job is known to be
inside a file when the link is made or the signal is sent.

Run as: python3 test_copy2_safety.py path/to/vdx
"""

import filecmp
import os
import shutil
import signal
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from test_copy2 import Slices  # noqa: E402
from vdxterm import VdxTerm  # noqa: E402

MIB = 1024 * 1024
BANNER = "TYPE [EXIT] TO RETURN TO VERDAX ...."


def make_sources(root, sizes):
    src = os.path.join(root, "S9")
    os.mkdir(src)
    os.mkdir(os.path.join(root, "O9"))
    block = os.urandom(MIB)
    data = {}
    for name, size in sizes.items():
        data[name] = (block * (size // MIB + 1))[:size]
        with open(os.path.join(src, name), "wb") as f:
            f.write(data[name])
    return data


def assert_sources_intact(root, data):
    for name, want in data.items():
        with open(os.path.join(root, "S9", name), "rb") as f:
            assert f.read() == want, "source %s changed" % name


def start_copy(t):
    """At the program's prompt, starts the job in slices; returns them, vdx held."""
    t.wait_for("VERDAX - MAINMENU", row=2, col=5)
    time.sleep(0.2)  # the menu empties the keyboard before it waits
    t.send("x")
    t.wait_for("C:\\>", row=3, col=1)
    t.send("copy2 \\s9 \\o9")
    t.wait_for("copy2 \\s9 \\o9")
    slices = Slices(t, t.wait_pid())
    slices.hold()
    t.send("Enter")
    return slices


def link_during_the_job(binary):
    root = tempfile.mkdtemp(prefix="vdx-copy2-link-")
    slices = None
    try:
        data = make_sources(root, {"A.BIN": 64 * MIB, "B.BIN": 100 * 1000})
        with VdxTerm(binary, env={"HOME": root, "VDX_DRIVE_C": root}, cwd=root) as t:
            slices = start_copy(t)
            slices.wait_for("Copying to: C:\\O9\\A.BIN", row=9)
            # While A.BIN copies (vdx stands still here), B.BIN's target name comes to reach
            # its source, as `ln S9/B.BIN O9/B.BIN` on the host would make it.
            target = os.path.join(root, "O9", "B.BIN")
            assert not os.path.exists(target), "B.BIN was begun already:\n" + t.dump()
            os.link(os.path.join(root, "S9", "B.BIN"), target)
            slices.done()
            slices = None

            t.wait_for("C:\\O9\\B.BIN would overwrite its source ....", row=7, col=5, timeout=60)
            assert_sources_intact(root, data)
            assert os.stat(target).st_ino == os.stat(os.path.join(root, "S9", "B.BIN")).st_ino
            assert filecmp.cmp(os.path.join(root, "S9", "A.BIN"),
                               os.path.join(root, "O9", "A.BIN"), shallow=False)
            t.send("Escape")
            t.wait_for("C:\\>", row=2, col=1)
            t.send("exit", "Enter")
            t.wait_for("VERDAX - MAINMENU", row=2, col=5)
            time.sleep(0.2)
            t.send("Escape")
            assert t.wait_exit() == 0
    finally:
        if slices is not None:
            slices.done()
        shutil.rmtree(root, ignore_errors=True)
    print("link during the job: refused, source intact")


def signal_during_the_job(binary, sig, background):
    root = tempfile.mkdtemp(prefix="vdx-copy2-signal-")
    slices = None
    try:
        data = make_sources(root, {"A.BIN": 100 * 1000, "B.BIN": 64 * MIB})
        with VdxTerm(binary, env={"HOME": root, "VDX_DRIVE_C": root}, cwd=root) as t:
            slices = start_copy(t)
            slices.wait_for("Copying to: C:\\O9\\B.BIN", row=9)
            if background:
                t.send("x")
                slices.wait_for(BANNER, row=1, col=1)
                slices.wait_for(" %", row=4)
            partial = os.path.join(root, "O9", "B.BIN")
            assert os.path.exists(partial), t.dump()
            assert os.path.getsize(partial) < len(data["B.BIN"]), "B.BIN was finished already"
            os.kill(slices.pid, sig)
            slices.done()
            slices = None
            assert t.wait_exit(timeout=30) == 128 + sig
            assert not os.path.exists(partial), "the partial copy stayed"
            assert filecmp.cmp(os.path.join(root, "S9", "A.BIN"),
                               os.path.join(root, "O9", "A.BIN"), shallow=False)
            assert_sources_intact(root, data)
    finally:
        if slices is not None:
            slices.done()
        shutil.rmtree(root, ignore_errors=True)
    print("%s %s: partial copy removed" %
          (signal.Signals(sig).name, "at the background prompt" if background else
           "on the copy screen"))


def main():
    binary = sys.argv[1]
    link_during_the_job(binary)
    for sig, background in ((signal.SIGTERM, False), (signal.SIGHUP, True),
                            (signal.SIGTERM, True)):
        signal_during_the_job(binary, sig, background)
    print("ok")


if __name__ == "__main__":
    main()
