"""Host programs at the program's own prompt through the real binary in tmux: ls -l, printf with
colours, less (arrow keys, q) giving the console back, keys reaching cat, Ctrl+C ending sleep,
COMSPEC, and SIGTERM or SIGHUP to vdx while a program runs (terminal given back, no program left).

Run as: python3 test_host_programs.py path/to/vdx
"""

import os
import shutil
import signal
import stat
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from vdxterm import VdxTerm  # noqa: E402

VDX = None
ANSI_RED, ANSI_LIGHT_GREEN = 1, 10


def processes_with_args(program, *args):
    """Process ids running `program` (any directory) with exactly `args`, zombies left out."""
    found = []
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open("/proc/%s/cmdline" % name) as f:
                words = f.read().split("\0")[:-1]
        except OSError:
            continue
        if words and os.path.basename(words[0]) == program and words[1:] == list(args):
            found.append(int(name))
    return found


def children_of(pid):
    with open("/proc/%d/task/%d/children" % (pid, pid)) as f:
        return [int(p) for p in f.read().split()]


class HostProgramTest(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="vdx-host-e2e-")
        self.addCleanup(shutil.rmtree, self.root, True)
        with open(os.path.join(self.root, "Notes.txt"), "w") as f:
            f.write("first line\n")
        with open(os.path.join(self.root, "long.txt"), "w") as f:
            f.write("".join("line %d of the long file\n" % i for i in range(200)))
        self.env = {"HOME": self.root, "VDX_DRIVE_C": self.root}

    def at_prompt(self, env=None):
        t = VdxTerm(VDX, env=dict(self.env, **(env or {})), cwd=self.root)
        t.start()
        self.addCleanup(t.close)
        t.enter_prompt()
        return t

    def test_programs_at_the_prompt(self):
        t = self.at_prompt()

        t.send("ls -l", "Enter")
        t.wait_for("Notes.txt")
        lines = t.lines()
        notes = [l for l in lines if l.rstrip().endswith("Notes.txt")]
        self.assertTrue(notes and notes[0].startswith("-rw"), t.dump())
        self.assertIn("C:\\>ls -l", "\n".join(lines))

        t.clear_prompt()
        t.send("printf '\\033[31mRED\\033[0m \\033[1;32mGREEN\\033[0m plain\\n'", "Enter")
        t.wait_for("RED GREEN plain", row=3, col=1)
        cells = t.cells()[2]
        self.assertEqual(cells[0].fg, ANSI_RED, t.dump())
        self.assertEqual(cells[4].fg, ANSI_LIGHT_GREEN, t.dump())
        self.assertIn(cells[10].fg, (None, 7), t.dump())

        # less takes the whole screen and gives the console back as it was.
        t.clear_prompt()
        t.send("echo marker-one", "Enter")
        t.wait_prompt(5)
        before = [l[:64] for l in t.lines()[:4]]  # the clock at the right of row 2 moves
        t.send("less long.txt", "Enter")
        t.wait_for("line 0 of the long file", row=1)
        t.send("Down")
        t.wait_for("line 1 of the long file", row=1)  # arrow keys reach it
        t.send("q")
        t.wait_prompt(7)
        after = [l[:64] for l in t.lines()]
        self.assertEqual(after[:4], before, t.dump())
        self.assertEqual(after[4].rstrip(), "C:\\>less long.txt", t.dump())
        self.assertEqual(after[5].strip(), "", t.dump())

        # Typed keys reach the program; Ctrl+D ends its input.
        t.clear_prompt()
        t.send("cat", "Enter")
        time.sleep(0.3)
        t.send("typed text", "Enter")
        t.wait_for("typed text", row=4)
        t.send("C-d")
        t.wait_prompt(6)
        self.assertEqual(t.lines()[2].rstrip(), "typed text", t.dump())
        self.assertEqual(t.lines()[3].rstrip(), "typed text", t.dump())

        # Ctrl+C interrupts the program, not vdx.
        t.clear_prompt()
        vdx_pid = t.wait_pid()
        t.send("sleep 100", "Enter")
        time.sleep(0.5)
        started = time.monotonic()
        t.send("C-c")
        t.wait_prompt(5)
        self.assertLess(time.monotonic() - started, 5)
        self.assertEqual(children_of(vdx_pid), [])  # sleep ended and reaped

        t.send("exit", "Enter")
        t.wait_for("VERDAX - MAINMENU", row=2, col=5)
        time.sleep(0.2)
        t.send("Escape")
        self.assertEqual(t.wait_exit(), 0)

    def test_comspec_runs_in_the_console(self):
        shell = os.path.join(self.root, "myshell")
        with open(shell, "w") as f:
            f.write('#!/bin/sh\necho "via comspec: $1 $2"\n')
        os.chmod(shell, stat.S_IRWXU)
        t = self.at_prompt({"COMSPEC": shell})
        t.send("dir", "Enter")
        t.wait_for("via comspec: /C dir", row=4, col=1)
        t.wait_prompt(6)

    def test_signal_while_a_program_runs(self):
        for sig, arg in ((signal.SIGTERM, "4242"), (signal.SIGHUP, "4243")):
            with self.subTest(signal=sig):
                t = self.at_prompt()
                pid = t.wait_pid()
                t.send("sleep " + arg, "Enter")
                t.wait_until(lambda: processes_with_args("sleep", arg), "sleep to start")
                os.kill(pid, sig)
                self.assertEqual(t.wait_exit(), 128 + sig)
                self.assertFalse(t.alternate_screen(), t.dump())  # the terminal is given back
                t.wait_until(lambda: not processes_with_args("sleep", arg), "sleep to end",
                             timeout=5)

if __name__ == "__main__":
    VDX = sys.argv.pop(1)
    unittest.main()
