"""Characters code page 437 lacks, written by a host program at the prompt of the real binary in
tmux: each shows as a one-cell look-alike from code page 437 (dashes as "-", curly quotes as
straight ones, heavy and rounded box lines as single ones, other arrows and triangles as their
kin, a non-breaking space as a blank), the rest as "?", and nothing after them moves.

Run as: python3 test_look_alikes.py path/to/vdx
"""

import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from vdxterm import VdxTerm  # noqa: E402

VDX = None

# What a program writes, and what the screen shows for it; "|" ends each line at a known column.
LINES = [
    ("\u2010\u2011\u2012\u2013\u2014\u2015\u2212|", "-------|"),
    ("\u2018\u2019\u201a\u2032\u201c\u201d\u201e\u2033|", "''''\"\"\"\"|"),
    ("\u2026\u2713\u2714\u2022\u25cf\u25bd\u25b3\u25b6\u25c0\u25c6|",
     ".\u221a\u221a\u2022\u2022\u25bc\u25b2\u25ba\u25c4\u2666|"),
    ("\u21d0\u21d1\u21d2\u21d3\u21d4\u27f6\u279c|", "\u2190\u2191\u2192\u2193\u2194\u2192\u2192|"),
    ("\u250f\u2501\u2513\u2503\u2517\u251b\u256d\u256e\u2570\u256f\u254b\u2504\u250a|",
     "\u250c\u2500\u2510\u2502\u2514\u2518\u250c\u2510\u2514\u2518\u253c\u2500\u2502|"),
    ("a\u00a0b\u2009c\u2003d|", "a\u00a0b c d|"),  # code page 437 has the no-break space
    ("\u00e3o\u0161\u0142 \u03bc\u03b2\u2211 \u2264\u2265\u2a7d|",
     "ao\u0073l \u00b5\u00df\u03a3 \u2264\u2265\u2264|"),
    ("\u20ac\u2122\u4e2d|x|", "??? |x|"),  # a wide character keeps its two cells
]


class LookAlikes(unittest.TestCase):
    def test_a_programs_characters_show_as_their_look_alikes(self):
        root = tempfile.mkdtemp(prefix="vdx-lookalike-e2e-")
        self.addCleanup(shutil.rmtree, root, True)
        with open(os.path.join(root, "glyphs.txt"), "w", encoding="utf-8") as f:
            f.write("".join(text + "\n" for text, _ in LINES))
        with VdxTerm(VDX, env={"HOME": root, "VDX_DRIVE_C": root}, cwd=root) as t:
            t.enter_prompt()
            t.send("cat glyphs.txt", "Enter")
            t.wait_for("|x|")
            lines = t.lines()
            first = next(i for i, l in enumerate(lines) if l.startswith("C:\\>cat")) + 1
            for i, (_, shown) in enumerate(LINES):
                self.assertEqual(lines[first + i][:len(shown)], shown,
                                 "line %d\n%s" % (i + 1, t.dump()))
                self.assertEqual(lines[first + i][len(shown):].strip(), "", t.dump())


if __name__ == "__main__":
    VDX = sys.argv.pop(1)
    unittest.main()
