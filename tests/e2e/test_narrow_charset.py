"""A terminal whose character set is not UTF-8, through the real binary in tmux: with a Latin-1
locale (made with localedef for the test) the frame is drawn with the terminal's own
line-drawing set (under TERM=vt100 and xterm-256color alike), the characters Latin-1 has go out
as Latin-1 bytes, and no UTF-8 is sent at all; with a UTF-8 locale the frame stays UTF-8.

Run as: python3 test_narrow_charset.py path/to/vdx
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from vdxterm import VdxTerm  # noqa: E402

VDX = None
SO = "\x0e"  # tmux shows a run of line-drawing cells after a shift to its G1


class NarrowCharset(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="vdx-charset-e2e-")
        self.addCleanup(shutil.rmtree, self.root, True)
        self.locales = os.path.join(self.root, "locales")
        os.mkdir(self.locales)
        made = subprocess.run(["localedef", "-i", "en_US", "-f", "ISO-8859-1",
                               os.path.join(self.locales, "en_US.ISO-8859-1")],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        if made.returncode not in (0, 1):  # 1: made, with warnings
            self.fail("cannot make a Latin-1 locale (Debian package locales): %s"
                      % made.stdout.decode(errors="replace"))

    def start(self, term, locale):
        env = {"HOME": self.root, "VDX_DRIVE_C": self.root, "LC_ALL": "", "LC_CTYPE": "",
               "LANG": locale, "LOCPATH": self.locales}
        # vdx starts once the control client below is there to see all it sends.
        t = VdxTerm(VDX, term=term, env=env, cwd=self.root, before="sleep 0.5")
        t.start()
        self.addCleanup(t.close)
        ctl = t.control()
        self.addCleanup(ctl.close)
        t.wait_for("VERDAX - MAINMENU", row=2, col=5)
        time.sleep(0.3)  # the whole menu is out
        return t, ctl

    def sent(self, ctl):
        with ctl.lock:
            return b"".join(data for _, data in ctl.output)

    def test_latin1_draws_lines_with_the_terminals_own_set(self):
        for term in ("vt100", "xterm-256color"):
            t, ctl = self.start(term, "en_US.ISO-8859-1")
            lines = t.lines()
            # tmux shows a line-drawing cell by the letter that selects it.
            self.assertEqual(lines[0].rstrip(), "  l" + "q" * 73 + "k", term + "\n" + t.dump())
            self.assertEqual(lines[2].rstrip(), "  t" + "q" * 73 + "u", term + "\n" + t.dump())
            self.assertEqual(lines[5][39], "w", term + "\n" + t.dump())
            self.assertEqual((lines[3][2], lines[3][76]), ("x", "x"), term + "\n" + t.dump())
            self.assertEqual(lines[23].rstrip(), "  m" + "q" * 36 + "v" + "q" * 36 + "j",
                             term + "\n" + t.dump())
            first_row = t.tmux("capture-pane", "-p", "-e", "-t", t.target).split("\n")[0]
            self.assertIn(SO + "l", first_row, term)
            menu = self.sent(ctl)
            self.assertFalse(any(b >= 0x80 for b in menu), "%s: %r" % (term, menu[:400]))

            # The code page's characters that Latin-1 has go out as Latin-1: the ASCII map's
            # 20 (pilcrow) and 21 (section sign); none as UTF-8.
            t.send("F7")
            t.wait_for("VERDAX - ASCII MAP (1/3)", row=2, col=5)
            time.sleep(0.3)
            page = self.sent(ctl)[len(menu):]
            self.assertIn(b"\xb6", page, term)
            self.assertIn(b"\xa7", page, term)
            self.assertNotIn(b"\xc2", page, term)
            self.assertNotIn(b"\xe2", page, term)
            ctl.close()
            t.close()

    def test_utf8_keeps_its_frame(self):
        t, ctl = self.start("vt100", "C.UTF-8")
        self.assertEqual(t.lines()[0].rstrip(), "  \u2554" + "\u2550" * 73 + "\u2557", t.dump())
        self.assertIn("\u2554".encode(), self.sent(ctl))


if __name__ == "__main__":
    VDX = sys.argv.pop(1)
    unittest.main()
