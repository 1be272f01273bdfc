"""A terminal test suite inside the program's prompt: vttest (installed by tools/setup.sh) typed
at the prompt of the real binary in tmux at 80 x 25, its menus 1 (cursor movements), 2 (screen
features), 3 (character sets) and 8 (VT102 features) walked screen by screen, and each screen
checked against what vttest's own text says a VT100 shows. The console is 80 columns wide, so
vttest's 132-column passes are checked only where they say what an 80-column screen shows too.

Run as: python3 test_vttest.py path/to/vdx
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
MENU = "Enter choice number (0 - 12):"
PUSH = "Push <RETURN>"
ANSI_BLACK, ANSI_GREY = 0, 7


class VttestWalk(unittest.TestCase):
    def setUp(self):
        if shutil.which("vttest") is None:
            self.fail("vttest is not installed: run tools/setup.sh")
        self.root = tempfile.mkdtemp(prefix="vdx-vttest-e2e-")
        self.addCleanup(shutil.rmtree, self.root, True)
        env = {"HOME": self.root, "VDX_DRIVE_C": self.root}
        self.t = VdxTerm(VDX, env=env, cwd=self.root)
        self.t.start()
        self.addCleanup(self.t.close)
        self.t.enter_prompt()
        # Watches what vdx writes: a screen that looks as the one before still is a new one.
        self.ctl = self.t.control()
        self.addCleanup(self.ctl.close)
        self.t.send("vttest", "Enter")
        self.main_menu()

    def settled(self):
        """The screen once vdx has written nothing for a moment."""
        seen = len(self.ctl.output)
        while True:
            now = self.ctl.wait_output(seen, 0.3)
            if now == seen:
                return self.t.lines()
            seen = now

    def show(self, text, row, col=1, keys=("Enter",), timeout=20.0, as_before=False):
        """Sends `keys` and returns the next screen, which shows `text` at `row`, once it is
        still. A screen `as_before` ends as the one before it did, so vdx need not write it."""
        seen = len(self.ctl.output)
        self.t.send(*keys)
        if as_before:
            time.sleep(0.5)

        def shown():
            if len(self.ctl.output) == seen and not as_before:
                return False
            return self.t.lines()[row - 1][col - 1:col - 1 + len(text)] == text
        self.t.wait_until(shown, "%r at row %d col %d" % (text, row, col), timeout)
        return self.settled()

    def main_menu(self, keys=()):
        if keys:
            self.t.send(*keys)
        self.t.wait_for(MENU, row=21, col=11)
        lines = self.settled()
        self.assertTrue(lines[2].startswith("         VT100 test program"), self.t.dump())
        self.assert_rows(lines, {8: "          1. Test of cursor movements",
                                 15: "          8. Test of VT102 features (Insert/Delete Char/Line)"})

    def assert_rows(self, lines, expected):
        """`expected`: {row: text} for the whole row (trailing blanks ignored)."""
        for row, text in expected.items():
            self.assertEqual(lines[row - 1].rstrip(), text, "row %d\n%s" % (row, self.t.dump()))

    def assert_blank(self, lines, rows):
        for row in rows:
            self.assertEqual(lines[row - 1].strip(), "", "row %d\n%s" % (row, self.t.dump()))

    def assert_border(self, lines):
        """An unbroken border of *'s and +'s around the edge of vttest's 24 rows."""
        dump = self.t.dump()
        self.assertEqual(lines[0], "*" * 80, dump)
        self.assertEqual(lines[23], "*" * 80, dump)
        self.assertEqual(lines[1], "*" + "+" * 78 + "*", dump)
        self.assertEqual(lines[22][1:79], "+" * 78, dump)
        for row in range(2, 24):
            line = lines[row - 1]
            self.assertEqual((line[0], line[79]), ("*", "*"), "row %d\n%s" % (row, dump))
            self.assertEqual((line[1], line[78]), ("+", "+"), "row %d\n%s" % (row, dump))

    def test_the_walk(self):
        self.cursor_movements()
        self.screen_features()
        self.character_sets()
        self.vt102_features()
        self.t.send("0", "Enter")
        self.t.wait_until(lambda: any(l.rstrip() == "C:\\>" for l in self.t.lines()),
                          "the prompt after vttest")

    # -- menu 1 --------------------------------------------------------------------------------

    def cursor_movements(self):
        lines = self.show("The screen should be cleared", 11, 13, ("1", "Enter"))
        self.assert_border(lines)
        self.assertEqual(lines[8][10:70], "E" * 60, self.t.dump())
        self.assertEqual(lines[15][10:70], "E" * 60, self.t.dump())
        # The 132-column pass on a cleared screen: its text runs past the 80th column and wraps
        # over the border's middle rows; the border stands unbroken above and below them.
        lines = self.show("The screen should be cleared", 12, 2)
        dump = self.t.dump()
        self.assertEqual((lines[0], lines[23]), ("*" * 80, "*" * 80), dump)
        self.assertEqual(lines[1], "*" + "+" * 78 + "*", dump)
        for row in list(range(3, 9)) + list(range(17, 23)):
            self.assertEqual(lines[row - 1], "*+" + " " * 76 + "+*", "row %d\n%s" % (row, dump))
        self.assertEqual(lines[15][:58].strip(), "", dump)  # the 80-column frame is gone

        # The clear and the header lines reach the screen; no border of the screen before. The
        # 132-column pass ends as the 80-column one: what is past column 80 goes to column 80.
        for width in (80, 132):
            lines = self.show(PUSH, 22, as_before=width == 132)
            self.assert_rows(lines, {1: "Test of autowrap, mixing control and print characters.",
                                     2: "The left/right margins should have letters in order:",
                                     22: PUSH})
            letters = [(l[0], l[79]) for l in lines[2:20]]
            self.assertEqual(letters, [(chr(c), chr(c + 32)) for c in range(ord("I"), ord("Z") + 1)],
                             "%d columns\n%s" % (width, self.t.dump()))
            self.assert_blank(lines, [21, 23, 24])
            self.assertNotIn("*", "".join(lines), self.t.dump())

        lines = self.show("Test of cursor-control characters inside ESC sequences.", 1)
        self.assert_rows(lines, {2: "Below should be four identical lines:", 3: "",
                                 4: "A B C D E F G H I", 5: "A B C D E F G H I",
                                 6: "A B C D E F G H I", 7: "A B C D E F G H I", 9: PUSH})

        lines = self.show("Test of leading zeros in ESC sequences.", 1)
        self.assert_rows(lines, {4: "This is a correct sentence", 20: PUSH})
        self.main_menu(("Enter",))

    # -- menu 2 --------------------------------------------------------------------------------

    def screen_features(self):
        lines = self.show("This should be three identical lines", 5, keys=("2", "Enter"))
        self.assert_rows(lines, {1: "*" * 80, 2: "*" * 80, 3: "*" * 80, 4: ""})

        lines = self.show("Test of TAB setting/resetting.", 4)
        self.assertEqual(lines[0], lines[1], self.t.dump())
        self.assertEqual(lines[0].rstrip(), " " * 6 + "*" + "     *" * 12, self.t.dump())

        for width, background in ((132, "light"), (80, "light"), (132, "dark"), (80, "dark")):
            text = "This is %d column mode, %s background." % (width, background)
            lines = self.show(text, 3, 3)
            for row in range(3, 21):
                self.assertEqual(lines[row - 1][row - 1:row - 1 + len(text)], text,
                                 "row %d\n%s" % (row, self.t.dump()))
            paper = self.t.cells()[2][0].bg
            self.assertEqual(paper, ANSI_GREY if background == "light" else ANSI_BLACK,
                             "%s\n%s" % (text, self.t.dump()))

        # Soft and jump scroll, each first in a region of two rows, then of the whole screen.
        for kind in ("Soft", "Jump"):
            lines = self.show("%s scroll down region [12..13] size 2 Line 29" % kind, 13,
                              timeout=60)
            self.assert_rows(lines, {12: PUSH})
            self.assert_blank(lines, list(range(1, 12)) + list(range(14, 25)))
            lines = self.show("%s scroll down region [1..24] size 24 Line 7" % kind, 24,
                              timeout=60)
            self.assert_rows(lines, {1: PUSH})
            for row in range(2, 25):
                self.assertEqual(lines[row - 1].rstrip(),
                                 "%s scroll down region [1..24] size 24 Line %d"
                                 % (kind, 31 - row), "row %d\n%s" % (row, self.t.dump()))

        lines = self.show("Origin mode test. This line should be at the bottom of the screen.",
                          24)
        self.assertTrue(lines[22].startswith("This line should be the one above the bottom of"),
                        self.t.dump())
        self.assert_blank(lines, range(1, 23))
        lines = self.show("This line should be at the top of the screen.", 1)
        self.assert_blank(lines, range(2, 24))

        for background in ("Dark", "Light"):
            lines = self.show("%s background. %s" % (background, PUSH), 23)
            self.assert_rows(lines, {1: " " * 19 + "Graphic rendition test pattern:"})
            cells = self.t.cells()
            paper = ANSI_BLACK if background == "Dark" else ANSI_GREY
            ink = ANSI_GREY if background == "Dark" else ANSI_BLACK
            vanilla, negative = cells[3][0], cells[11][0]
            self.assertEqual((vanilla.fg, vanilla.bg), (ink, paper), background)
            self.assertEqual((negative.fg, negative.bg), (paper, ink), background)
            self.assertTrue(cells[7][0].blink, background)  # "blink"

        # Each flavour ten times: the line-drawing characters keep their set across a saved and
        # restored cursor.
        lines = self.show("Test of the SAVE/RESTORE CURSOR feature. There should", 21)
        self.assert_rows(lines, {1: "AAAAA", 2: "AAAAA", 3: "AAAAA", 4: "AAAAA", 5: ""})
        for row, label, glyph in ((10, "stars:", "*"), (12, "line:", "\u2500"),
                                  (14, "x'es:", "x"), (16, "diamonds:", "\u2666")):
            self.assertEqual(lines[row - 1].rstrip(),
                             label.ljust(11) + "  ".join([glyph * 10] * 5),
                             "row %d\n%s" % (row, self.t.dump()))
        self.main_menu(("Enter",))

    # -- menu 3 --------------------------------------------------------------------------------

    def character_sets(self):
        lines = self.show("These are the installed character sets.", 24, keys=("3", "Enter"))
        ascii_rows = [" !\"#$%&'()*+,-./0123456789:;<=>?", "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_",
                      "`abcdefghijklmnopqrstuvwxyz{|}~"]
        british = [ascii_rows[0].replace("#", "\u00a3")] + ascii_rows[1:]
        # DEC special graphics in code page 437 glyphs; what it lacks shows as '?'.
        graphics = ascii_rows[:2] + [
            "\u2666\u2592????\u00b0\u00b1??\u2518\u2510\u250c\u2514\u253c\u2500\u2500\u2500"
            "\u2500_\u251c\u2524\u2534\u252c\u2502\u2264\u2265\u03c0?\u00a3\u00b7"]
        for first_row, title, rows in ((3, "Character set B (US ASCII)", ascii_rows),
                                       (7, "Character set A (British)", british),
                                       (11, "Character set 0 (DEC Special graphics and line "
                                            "drawing)", graphics)):
            self.assertEqual(lines[first_row - 1].rstrip(), title, self.t.dump())
            for i, text in enumerate(rows):
                line = lines[first_row + i]
                for col in (10, 48):  # selected as G0 and as G1
                    self.assertEqual(line[col - 1:col - 1 + 32].rstrip(), text.rstrip(),
                                     "%s, row %d col %d\n%s" % (title, first_row + i + 1, col,
                                                                self.t.dump()))
        self.main_menu(("Enter",))

    # -- menu 8 --------------------------------------------------------------------------------

    def vt102_features(self):
        for width in (80, 132):
            keys = ("8", "Enter") if width == 80 else ("Enter",)
            lines = self.show("Screen accordion test (Insert & Delete Line).", 4, keys=keys)
            for row in range(1, 25):
                if row != 4:
                    self.assertEqual(lines[row - 1][:39], chr(ord("A") + row - 1) * 39,
                                     "row %d\n%s" % (row, self.t.dump()))
            lines = self.show("Top line: A's, bottom line: X's, this line, nothing more.", 2)
            self.assertEqual(lines[0], "A" * 80, self.t.dump())
            self.assertEqual(lines[23], "X" * 80, self.t.dump())
            self.assert_blank(lines, range(3, 24))

            lines = self.show("Test of 'Insert Mode'. The top line should be 'A*** ... ***B'.", 4)
            if width == 80:
                self.assertEqual(lines[0], "A" + "*" * 78 + "B", self.t.dump())
            lines = self.show("Test of 'Delete Character'. The top line should be 'AB'.", 4)
            if width == 80:
                self.assertEqual(lines[0].rstrip(), "AB", self.t.dump())

            # Characters deleted at the right end of each row, then in its middle.
            for right_end in (80, 40):
                lines = self.show("The right column should be staggered", 4)
                if width == 80:
                    for row in range(1, 25):
                        self.assertEqual(len(lines[row - 1].rstrip()), right_end - row,
                                         "row %d\n%s" % (row, self.t.dump()))

            lines = self.show("If your terminal has the ANSI 'Insert Character' function", 1)
            self.assertEqual(lines[2].rstrip(), "  " + " ".join("ABCDEFGHIJKLMNOPQRSTUVWXYZ"),
                             self.t.dump())
            self.assertEqual(lines[5], lines[2], self.t.dump())
        self.main_menu(("Enter",))


if __name__ == "__main__":
    VDX = sys.argv.pop(1)
    unittest.main()
