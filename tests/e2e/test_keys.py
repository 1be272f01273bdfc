"""End to end: under each common TERM the extended keys reach the program as 0 and their scan
code, seen on the keyboard-codes screen of the real vdx in tmux; keys with Alt, Shift and Ctrl
give their PC codes, so none of them does at the menu what the menu does not offer.

Run as: python3 test_keys.py path/to/vdx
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
TERMS = ["xterm-256color", "screen-256color", "tmux-256color", "linux"]
KEYS = [("F1", 59), ("F2", 60), ("F5", 63), ("F6", 64), ("F9", 67), ("F10", 68),
        ("Home", 71), ("Up", 72), ("PPage", 73), ("Left", 75), ("Right", 77), ("End", 79),
        ("Down", 80), ("NPage", 81), ("A", 65), ("Enter", 13)]


class KeysTest(unittest.TestCase):
    def test_extended_keys_arrive_as_their_scan_codes(self):
        for term in TERMS:
            with self.subTest(term=term):
                home = tempfile.mkdtemp(prefix="vdx-home-")
                self.addCleanup(shutil.rmtree, home, True)
                t = VdxTerm(VDX, term=term, env={"HOME": home, "VDX_DRIVE_C": home}, cwd=home)
                t.start()
                self.addCleanup(t.close)
                t.wait_for("VERDAX - MAINMENU", row=2, col=5)
                t.send("F8")
                t.wait_for("VERDAX - KEYBOARD CODES", row=2, col=5)
                for key, code in KEYS:
                    t.send(key)
                    t.wait_for("ASCII Number: %d " % code, row=9, col=5)
                t.send("Escape")
                t.send("Escape")
                t.wait_for("VERDAX - MAINMENU", row=2, col=5)
                t.send("Escape")
                self.assertEqual(t.wait_exit(), 0, t.stderr())

    def test_modified_keys_give_their_pc_codes(self):
        for term in TERMS:
            with self.subTest(term=term):
                home = tempfile.mkdtemp(prefix="vdx-home-")
                self.addCleanup(shutil.rmtree, home, True)
                t = VdxTerm(VDX, term=term, env={"HOME": home, "VDX_DRIVE_C": home}, cwd=home)
                t.start()
                self.addCleanup(t.close)
                t.wait_for("VERDAX - MAINMENU", row=2, col=5)
                # Alt+A once quit the program (Esc, then A); Alt+F1 started a split.
                t.send("M-a")
                t.send("M-F1")
                time.sleep(0.3)
                self.assertEqual(t.text_at(2, 5, 17), "VERDAX - MAINMENU", t.dump())
                self.assertIsNone(t.exit_code(), t.dump())
                t.send("F8")
                t.wait_for("VERDAX - KEYBOARD CODES", row=2, col=5)
                for key, code, sign in [("S-F1", 84, "T"), ("C-F1", 94, "^"), ("M-F10", 113, "q"),
                                        ("C-Left", 115, "s"), ("C-End", 117, "u"),
                                        ("M-q", 16, None), ("M-m", 50, "2"), ("M-1", 120, "x"),
                                        ("A", 65, "A")]:
                    t.send(key)
                    t.wait_for("ASCII Number: %d " % code, row=9, col=5)
                    if sign is not None:
                        t.wait_for("  ASCII Sign: " + sign, row=11, col=5)
                t.send("Escape")
                t.send("Escape")
                t.wait_for("VERDAX - MAINMENU", row=2, col=5)
                t.send("Escape")
                self.assertEqual(t.wait_exit(), 0, t.stderr())


if __name__ == "__main__":
    VDX = os.path.abspath(sys.argv.pop(1))
    unittest.main()
