"""Every command of the program's prompt has its own entry in the manual page's COMMANDS
section and is named in the README: the built-ins of the interpreter's table and the words the
prompt itself answers (EXIT, VDX, COPY2). A built-in added without its line of documentation
fails here.

Run as: python3 test_manual_commands.py
"""

import glob
import os
import re
import unittest

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
PROMPT_WORDS = ("EXIT", "VDX", "COPY2")


def builtins():
    """The names of the interpreter's table kBuiltins: its {"DIR", DirCommand...} entries."""
    names = set()
    for path in glob.glob(os.path.join(ROOT, "src", "**", "*.cpp"), recursive=True):
        with open(path, encoding="utf-8") as f:
            text = f.read()
        for table in re.findall(r"\bkBuiltins\[\]\s*=\s*\{(.*?)\n\};", text, re.S):
            names.update(re.findall(r'\{"([A-Z][A-Z0-9]*)",\s*(?:interp::)?\w+\s*[,}]', table))
    return names


def manual_entries():
    """The command words of the tags of the manual's COMMANDS section."""
    with open(os.path.join(ROOT, "doc", "vdx.1"), encoding="utf-8") as f:
        lines = f.read().split("\n")
    start = lines.index(".SH COMMANDS")
    end = next(i for i in range(start + 1, len(lines)) if lines[i].startswith(".SH "))
    words = set()
    for i in range(start, end - 1):
        if lines[i] == ".TP":
            tag = re.sub(r"\\f[BIRP]", "", lines[i + 1])
            tag = re.sub(r"^\.B[IR]? ", "", tag)
            words.update(w for w in re.split(r"[\s,\[\]\"|]+", tag) if w.isupper())
    return words


class ManualCommandsTest(unittest.TestCase):
    def test_every_command_of_the_prompt_is_documented(self):
        names = builtins()
        # The table's reading is checked too: a moved or reshaped table must not pass as empty.
        self.assertGreaterEqual(len(names), 20, names)
        self.assertIn("DIR", names)
        names.update(PROMPT_WORDS)
        entries = manual_entries()
        self.assertEqual(sorted(names - entries), [], "commands without a manual entry")
        with open(os.path.join(ROOT, "README.md"), encoding="utf-8") as f:
            readme = f.read()
        missing = [n for n in sorted(names) if not re.search(r"`%s[`/ ]" % n, readme)]
        self.assertEqual(missing, [], "commands the README does not name")


if __name__ == "__main__":
    unittest.main()
