"""End to end: in the real vdx in tmux, F7 pages through the ASCII map, F8 shows the codes of real
key presses, I and then F2 walk the Info and ReadMe pages, and F6 compares two files.

Run as: python3 test_compare_reference.py path/to/vdx
"""

import os
import shutil
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from vdxterm import ANSI_WHITE, VdxTerm  # noqa: E402

VDX = None
MENU = "VERDAX - MAINMENU"


class CompareAndReferenceTest(unittest.TestCase):
    def setUp(self):
        self.home = tempfile.mkdtemp(prefix="vdx-home-")
        self.addCleanup(shutil.rmtree, self.home, True)
        t = VdxTerm(VDX, term="xterm-256color", env={"HOME": self.home, "VDX_DRIVE_C": self.home},
                    cwd=self.home)
        t.start()
        self.addCleanup(t.close)
        t.wait_for(MENU, row=2, col=5)
        self.t = t

    def back_to_menu_and_quit(self):
        self.t.wait_for(MENU, row=2, col=5)
        self.t.send("Escape")
        self.assertEqual(self.t.wait_exit(), 0, self.t.stderr())

    def test_ascii_map_pages(self):
        t = self.t
        t.send("F7")
        t.wait_for("VERDAX - ASCII MAP (1/3)", row=2, col=5)
        lines = t.lines()
        self.assertEqual(lines[20][34:41], " 65 = A", t.dump())
        self.assertEqual(lines[7][4:11], "  1 = ☺", t.dump())
        self.assertEqual(lines[15][4:11], "  9 = ○", t.dump())
        for row, code in [(14, 7), (15, 8), (17, 10), (20, 13)]:
            self.assertEqual(lines[row - 1][4:12], "%3d =   " % code, t.dump())
        self.assertEqual(lines[17][4:11], " 11 = ♂", "11 stands directly below 10")
        self.assertEqual(lines[22][4:11], " 16 = ►", t.dump())
        self.assertEqual(t.cells()[20][40].fg, ANSI_WHITE)
        t.send("Space")
        t.wait_for("VERDAX - ASCII MAP (2/3)", row=2, col=5)
        self.assertEqual(t.text_at(7, 5, 7), "119 = w", t.dump())
        self.assertEqual(t.text_at(10, 45, 7), "190 = ╛", t.dump())
        # An arrow key is two characters, but it turns only one page.
        t.send("Right")
        t.wait_for("VERDAX - ASCII MAP (3/3)", row=2, col=5)
        self.assertEqual(t.text_at(7, 5, 7), "238 = ε", t.dump())
        self.assertEqual(t.text_at(7, 15, 6), "255 = ", t.dump())
        self.assertEqual(t.text_at(23, 5, 7), "254 = ■", t.dump())
        t.send("x")
        self.back_to_menu_and_quit()

    def test_ascii_map_esc_on_the_first_page(self):
        self.t.send("F7")
        self.t.wait_for("VERDAX - ASCII MAP (1/3)", row=2, col=5)
        self.t.send("Escape")
        self.back_to_menu_and_quit()

    def test_keyboard_codes_of_real_keys(self):
        t = self.t
        t.send("F8")
        t.wait_for("VERDAX - KEYBOARD CODES", row=2, col=5)
        t.wait_for("Press a key to determine its ASCII code ....", row=7, col=5)
        for key, number, sign in [("A", "65", "A"), ("Enter", "13", " "), ("F1", "59", ";"),
                                  ("Up", "72", "H"), ("F10", "68", "D"), ("C-a", "1", "☺")]:
            t.send(key)
            t.wait_for("ASCII Number: %s     " % number, row=9, col=5)
            self.assertEqual(t.text_at(11, 19, 5), sign.ljust(5), "%s: %s" % (key, t.dump()))
        # ESC, a key, ESC does not leave; two ESC in a row do.
        t.send("Escape")
        t.wait_for("ASCII Number: 27 ", row=9, col=5)
        self.assertEqual(t.text_at(11, 19, 1), "←")
        t.send("b")
        t.wait_for("ASCII Number: 98 ", row=9, col=5)
        t.send("Escape")
        t.wait_for("ASCII Number: 27 ", row=9, col=5)
        t.send("Escape")
        self.back_to_menu_and_quit()

    def test_info_and_readme_pages(self):
        t = self.t
        t.send("I")
        t.wait_for("VERDAX - INFO 2.2 (February 1995)", row=2, col=5)
        self.assertEqual(t.text_at(7, 5, 11), "Programmer:")
        self.assertEqual(t.text_at(21, 5, 14), "[ESC] ... Menu")
        self.assertEqual(t.text_at(23, 5, 16), "[F2] .... ReadMe")
        t.send("F2")
        firsts = ["This is the On-Line documentation for Verdax 2.2", "[F1]", "[F5]", "[F8]"]
        for page, first in enumerate(firsts, 1):
            t.wait_for("VERDAX - README (%d/4)" % page, row=2, col=5)
            t.wait_for(first, row=7, col=5)
            self.assertEqual(t.text_at(23, 5, 20), "[ESC] ..... MainMenu", t.dump())
            if page < 4:
                self.assertEqual(t.text_at(22, 5, 21), "[SPACE] ... Next Page", t.dump())
                t.send("Space")
        self.assertEqual(t.text_at(22, 5, 21).strip(), "", t.dump())
        t.send("Space")
        t.send("Enter")
        time.sleep(0.4)
        self.assertEqual(t.text_at(2, 5, 21), "VERDAX - README (4/4)", t.dump())
        self.assertIsNone(t.exit_code())
        t.send("Escape")
        self.back_to_menu_and_quit()

    def test_compare_two_files(self):
        t = self.t
        one = bytes(range(256)) * 200  # 51,200 bytes
        two = bytearray(one)
        two[10240] ^= 0x01  # 0 becomes 1: the first byte of the second block
        two[30000] ^= 0xFF
        two += b"tail that is not compared"
        with open(os.path.join(self.home, "one.bin"), "wb") as f:
            f.write(one)
        with open(os.path.join(self.home, "Two.Bin"), "wb") as f:
            f.write(two)
        t.send("F6")
        t.wait_for("VERDAX - COMPARING FILES", row=2, col=5)
        t.wait_for("File 1: ", row=7, col=5)
        t.send("one.bin", "Enter")
        t.wait_for("File 1: ONE.BIN (50 kb)", row=7, col=5)
        t.send("two.bin", "Enter")
        t.wait_for("File 2: TWO.BIN (50 kb)", row=9, col=5)
        t.wait_for("[SPACE] ... Continue", row=22, col=5)
        t.send("Space")
        t.wait_for("Any KEY to continue ....", row=13, col=28)
        lines = t.lines()
        self.assertEqual(lines[8][8:26], "Comparing: ONE.BIN", t.dump())
        self.assertEqual(lines[9][13:26], "With: TWO.BIN", t.dump())
        self.assertEqual(lines[9][55:69], "Mismatches: 2 ", t.dump())
        self.assertEqual(lines[8][56:71], "Remaining: 0  %", t.dump())
        self.assertEqual(lines[4][9:70], "█" * 61, t.dump())
        self.assertEqual(lines[15][26:56], "First Mismatch At Byte: 10241 ", t.dump())
        self.assertEqual(lines[17][32:47], "File 1: 0      ", t.dump())
        self.assertEqual(lines[18][32:47], "File 2: 1 (☺)  ", t.dump())
        t.send("q")
        self.back_to_menu_and_quit()


if __name__ == "__main__":
    VDX = sys.argv.pop(1)
    unittest.main()
