"""What the user, a host program or the host can throw at the real binary in tmux leaves it
running: output that the terminal library cannot take (a truecolour SGR of 17 parameters, REP of
nothing or of a wide character, C1 controls as UTF-8) at the prompt; a DIR pattern that a
backtracking matcher would never finish; a save in the byte editor past the file-size limit
(ulimit -f), which must be reported, not end vdx with the terminal left raw.

Run as: python3 test_hostile_input.py path/to/vdx
"""

import os
import shutil
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from vdxterm import VdxTerm  # noqa: E402

VDX = None
BANNER0 = "TYPE [EXIT] TO RETURN TO VERDAX'S MAINMENU ...."
WRITE_FAILED = "Could not write the file ...."


class HostileInputTest(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="vdx-hostile-e2e-")
        self.addCleanup(shutil.rmtree, self.root, True)
        self.env = {"HOME": self.root, "VDX_DRIVE_C": self.root}

    def start(self, before=""):
        t = VdxTerm(VDX, env=self.env, cwd=self.root, before=before)
        t.start()
        self.addCleanup(t.close)
        t.wait_for("VERDAX - MAINMENU", row=2, col=5)
        time.sleep(0.2)  # the menu empties the keyboard before it waits
        return t

    def prompt(self):
        t = self.start()
        t.send("x")
        t.wait_for(BANNER0, row=1, col=1)
        t.wait_for("C:\\>", row=3, col=1)
        return t

    def run_line(self, t, line, expect):
        """CLS, then `line`; waits for `expect` on the screen and the prompt below it."""
        t.send("cls", "Enter")
        t.wait_until(lambda: t.lines()[1][:64].rstrip() == "C:\\>", "a cleared screen")
        t.send(line, "Enter")
        t.wait_for(expect)
        t.wait_until(lambda: any(l[:64].rstrip() == "C:\\>" for l in t.lines()[3:]),
                     "the prompt after " + repr(line))
        self.assertIsNone(t.exit_code(), t.dump() + t.stderr())

    def test_output_the_terminal_library_cannot_take(self):
        t = self.prompt()
        self.run_line(t, "printf '\\033[38;2;255;100;0;48;2;0;0;128;1;3;4;5;7;9;53mhello"
                         "\\033[0m\\n'", "hello")
        cell = t.cells()[2][0]
        self.assertTrue(cell.ch == "h" and cell.blink, (cell, t.dump()))
        for line, expect in [
                ("printf '\\033[5bREP-of-nothing\\n'", "REP-of-nothing"),
                ("printf 'x\\344\\270\\255\\033[100bREP-of-wide\\n'", "REP-of-wide"),
                ("printf '\\302\\200\\302\\200\\302\\200C1-as-UTF-8\\n'", "C1-as-UTF-8"),
                ("printf '\\033]0;title\\033\\000\\\\string-ended\\n'", "string-ended")]:
            with self.subTest(line=line):
                self.run_line(t, line, expect)
        self.run_line(t, "echo still here", "still here")
        t.send("exit", "Enter")
        t.wait_for("VERDAX - MAINMENU", row=2, col=5)
        time.sleep(0.2)
        t.send("Escape")
        self.assertEqual(t.wait_exit(), 0)

    def test_a_wildcard_with_many_stars_answers_at_once(self):
        with open(os.path.join(self.root, "A" * 60 + ".TXT"), "w") as f:
            f.write("x")
        t = self.prompt()
        pattern = "*A" * 14 + "*B.TXT"
        started = time.monotonic()
        self.run_line(t, "DIR " + pattern, "File not found")
        self.assertLess(time.monotonic() - started, 3, t.dump())
        self.run_line(t, "DIR *A*A*A*A*A*A*A*A*A*A*A*A*A*A.TXT", "1 file(s)")

    def test_a_save_past_the_file_size_limit_is_reported(self):
        data = bytes(b"0123456789abcdef"[i % 16] for i in range(65536))
        path = os.path.join(self.root, "big.bin")
        with open(path, "wb") as f:
            f.write(data)
        # 8 KiB where sh counts 512-byte blocks, 16 KiB where it counts kilobytes: either way
        # below byte 40000.
        t = self.start(before="ulimit -f 16")

        def settle():
            time.sleep(0.2)  # each screen empties the keyboard before it waits

        t.send("F5")
        t.wait_for("File to Edit: ", row=7, col=5)
        t.send("big.bin", "Enter")
        t.wait_for("BIG.BIN (64 kbytes)", row=7, col=19)
        settle()
        t.send("Space")
        t.wait_for("Editing File: BIG.BIN (65536 bytes)", row=1, col=1)
        settle()
        t.send("F2")
        t.wait_for("Goto Byte: ", row=22, col=30)
        t.send("40000", "Enter")
        t.wait_for("Offset: 39936", row=1, col=50)
        settle()
        t.send("F5")
        t.wait_for("Current Byte: 39937", row=20, col=46)
        settle()
        t.send("F1")
        t.wait_for("[ESC] .... Exit EditMode", row=21, col=29)
        settle()
        t.send("Z")
        t.wait_until(lambda: t.text_at(5, 15, 1) == "Z", "the typed byte")
        t.send("Escape")
        t.wait_for("Save changes (Y/N) ?", row=21, col=30)
        settle()
        t.send("y")
        t.wait_for(WRITE_FAILED, row=21, col=3)
        self.assertIsNone(t.exit_code(), t.dump() + t.stderr())
        settle()
        t.send("x")  # the key that clears the message
        t.wait_for("Current Byte: 39937", row=20, col=46)
        self.assertEqual(t.text_at(5, 15, 1), "0", t.dump())  # what the file holds there
        settle()
        t.send("Escape")
        t.wait_for("[SPACE] ... Forward", row=20, col=3)
        settle()
        t.send("Escape")
        t.wait_for("VERDAX - MAINMENU", row=2, col=5)
        settle()
        t.send("Escape")
        self.assertEqual(t.wait_exit(), 0, t.stderr())
        with open(path, "rb") as f:
            self.assertEqual(f.read(), data)


if __name__ == "__main__":
    VDX = sys.argv.pop(1)
    unittest.main()
