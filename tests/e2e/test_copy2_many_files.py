"""COPY2 of a directory of 50,000 files through the real binary in tmux: listing, sizing and
checking them takes a while with no key wait, and the "Scanning Files ...." box is on the screen
meanwhile; so is the copy screen while the (empty) files are copied; ESC while the box shows
stops the job before anything is copied.

Run as: python3 test_copy2_many_files.py path/to/vdx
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
FILES = 50000
BOX = "Scanning Files ...."


class ManyFiles(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="vdx-many-e2e-")
        self.addCleanup(shutil.rmtree, self.root, True)
        src = os.path.join(self.root, "SRC")
        os.mkdir(src)
        for i in range(FILES):
            open(os.path.join(src, "F%05d.TXT" % i), "w").close()
        for name in ("DST", "DST2"):
            os.mkdir(os.path.join(self.root, name))
        self.t = VdxTerm(VDX, env={"HOME": self.root, "VDX_DRIVE_C": self.root}, cwd=self.root)
        self.t.start()
        self.addCleanup(self.t.close)
        self.t.enter_prompt()

    def at_prompt(self):
        self.t.wait_until(lambda: any(l.startswith("C:\\>") and l[4:64].strip() == ""
                                      for l in self.t.lines()), "the prompt", timeout=120)

    def test_the_box_shows_while_the_files_are_scanned(self):
        self.t.send("COPY2 SRC\\*.* DST", "Enter")
        started = time.monotonic()
        self.t.wait_for(BOX, row=12, col=30, timeout=20)
        box = self.t.lines()
        self.assertEqual(box[9][23:52], "\u2554" + "\u2550" * 27 + "\u2557", self.t.dump())
        self.assertEqual(box[13][23:52], "\u255a" + "\u2550" * 27 + "\u255d", self.t.dump())
        self.assertTrue(all(not l.strip() for l in box[:9]), self.t.dump())
        # The copy screen, with the file being copied, while the empty files go.
        self.t.wait_for("Copying to: C:\\DST\\F", row=9, col=24, timeout=60)
        copying = time.monotonic()
        self.assertIn("Remaining: ", self.t.lines()[9], self.t.dump())
        self.at_prompt()
        self.assertEqual(len(os.listdir(os.path.join(self.root, "DST"))), FILES)
        self.assertFalse(os.path.exists(os.path.join(self.root, "VDX.DIR")))
        self.assertLess(started, copying)

        # ESC while the box shows: the job stops before it copies anything.
        self.t.send("cls", "Enter")
        self.at_prompt()
        self.t.send("COPY2 SRC\\*.* DST2", "Enter")
        self.t.wait_for(BOX, row=12, col=30, timeout=20)
        self.t.send("Escape")
        self.at_prompt()
        self.assertEqual(os.listdir(os.path.join(self.root, "DST2")), [])
        self.assertFalse(os.path.exists(os.path.join(self.root, "VDX.DIR")))
        self.assertNotIn("Copying to:", "\n".join(self.t.lines()))


if __name__ == "__main__":
    VDX = sys.argv.pop(1)
    unittest.main()
