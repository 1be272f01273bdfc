"""F5 opens a file in the byte editor: through the real binary in tmux with real key presses it
pages, jumps with Goto Byte, finds a text, moves the cursor with the arrow keys, types over three
bytes and saves them; the file is then checked with cmp against the expected bytes."""

import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from vdxterm import ANSI_YELLOW, VdxTerm  # noqa: E402

SIZE = 1500
CYAN = 6  # the cursor cell's background


def main():
    binary = sys.argv[1]
    with tempfile.TemporaryDirectory(prefix="vdx-editor-e2e-") as root:
        data = bytearray(b"abcdefghijklmnopqrstuvwxyz0123456789"[i % 36] for i in range(SIZE))
        data[1200:1206] = b"Needle"
        src = os.path.join(root, "data.bin")
        with open(src, "wb") as f:
            f.write(data)
        env = {"HOME": root, "VDX_DRIVE_C": root}
        with VdxTerm(binary, env=env, cwd=root) as t:
            def settle():
                time.sleep(0.2)  # each screen empties the keyboard before it waits

            def offset(n):
                t.wait_for("Offset: %-6d" % n, row=1, col=50)
                settle()

            t.wait_for("VERDAX - MAINMENU", row=2, col=5)
            settle()
            t.send("F5")
            t.wait_for("VERDAX - EDIT FILE", row=2, col=5)
            t.wait_for("File to Edit: ", row=7, col=5)
            t.send("data.bin", "Enter")
            t.wait_for("DATA.BIN (1 kbytes)", row=7, col=19)
            settle()
            t.send("Space")
            t.wait_for("Editing File: DATA.BIN (1500 bytes)", row=1, col=1)
            t.wait_for("┌┬┬┬┬┼", row=4, col=14)
            assert t.text_at(5, 15, 10) == "abcdefghij", t.dump()
            offset(0)
            t.send("Space")
            offset(512)
            t.send("Space")
            offset(1024)
            t.send("Space")  # the last page stays
            offset(1024)
            t.send("F1")
            offset(512)
            # Goto Byte, then a search that finds the text on the page of its last byte.
            t.send("F2")
            t.wait_for("Goto Byte: ", row=22, col=30)
            t.send("$10", "Enter")
            offset(0)
            t.send("F4")
            t.wait_for("Search String: ", row=22, col=28)
            t.send("nEEDLE", "Enter")
            t.wait_for("[SPACE] ... Continue", row=21, col=53)
            assert t.text_at(1, 58, 6) == "1024  ", t.dump()
            settle()
            t.send("Space")
            offset(0)  # the search ends on the page it started from
            t.send("Space")
            offset(512)
            # Cursor mode: down one row and two to the right is byte 53 of the page.
            t.send("F5")
            t.wait_for("Current Byte: 513", row=20, col=46)
            settle()
            t.send("Down", "Right", "Right")
            t.wait_for("Current Byte: 565", row=20, col=46)
            t.wait_for("Byte (Offset): 53", row=21, col=45)
            cell = t.cells()[5][16]
            assert cell.bg == CYAN and cell.fg == ANSI_YELLOW, (cell, t.dump())
            settle()
            t.send("F1")
            t.wait_for("[ESC] .... Exit EditMode", row=21, col=29)
            settle()
            t.send("X", "Y", "Z")
            t.wait_until(lambda: t.text_at(6, 17, 3) == "XYZ", "the typed bytes")
            t.send("Escape")
            t.wait_for("Save changes (Y/N) ?", row=21, col=30)
            settle()
            t.send("y")
            t.wait_for("Current Byte: 513", row=20, col=46)
            settle()
            t.send("Escape")
            t.wait_for("[SPACE] ... Forward", row=20, col=3)
            settle()
            t.send("Escape")
            t.wait_for("VERDAX - MAINMENU", row=2, col=5)
            want = bytearray(data)
            want[564:567] = b"XYZ"
            expected = os.path.join(root, "expected.bin")
            with open(expected, "wb") as f:
                f.write(want)
            r = subprocess.run(["cmp", src, expected])
            assert r.returncode == 0, "the edited file differs from the expected bytes"
            settle()
            t.send("Escape")
            assert t.wait_exit() == 0
    print("ok")


if __name__ == "__main__":
    main()
