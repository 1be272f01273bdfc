"""F1 splits a file into parts on drive A, pausing before each new part for a disk change, and
F2 joins them again, waiting for a part that is missing until SPACE: through the real binary in
tmux with real key presses; the parts and the joined file are checked with cmp."""

import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from vdxterm import VdxTerm  # noqa: E402

SIZE = 500 * 1024 + 123  # 500 kB: six parts of 100 kB, the last one with a tail record
PARTS = 6
REC = 10240


def expect_parts(data, floppy):
    """The parts as the file layout has them: part 1 ends with its trailer record."""
    rpp = 10
    whole, n = divmod(len(data), REC)
    pos = 0
    for k in range(1, PARTS + 1):
        with open(os.path.join(floppy, "DATA.%03d" % k), "rb") as f:
            got = f.read()
        if k == 1:
            take = rpp - 1
        elif k < PARTS:
            take = rpp
        else:
            take = whole - pos // REC
        want = data[pos:pos + take * REC]
        pos += take * REC
        if k == 1:
            trailer = got[-REC:]
            last_kb = len(data) // 1024 - (PARTS - 1) * rpp * 10
            assert trailer[0:9] == bytes([0, PARTS, 0, rpp, 0, last_kb, 0, 0, 0]), trailer[:14]
            assert trailer[9:14] == b"BIN" + (REC - n).to_bytes(2, "big"), trailer[:14]
            got = got[:-REC]
        if k == PARTS:
            tail = data[whole * REC:] + data[(whole - 1) * REC + n:whole * REC]
            want += tail
        assert got == want, "part %d differs (%d bytes, want %d)" % (k, len(got), len(want))


def main():
    binary = sys.argv[1]
    with tempfile.TemporaryDirectory(prefix="vdx-split-e2e-") as root:
        data = os.urandom(SIZE)
        src = os.path.join(root, "data.bin")
        with open(src, "wb") as f:
            f.write(data)
        floppy = os.path.join(root, "floppy")
        away = os.path.join(root, "away")
        for d in (floppy, away, os.path.join(root, "out")):
            os.mkdir(d)
        env = {"HOME": root, "VDX_DRIVE_C": root, "VDX_DRIVE_A": floppy + ":1440k"}
        with VdxTerm(binary, env=env, cwd=root) as t:
            def settle():
                time.sleep(0.2)  # the screen empties the keyboard before it waits

            t.wait_for("VERDAX - MAINMENU", row=2, col=5)
            settle()
            t.send("F1")
            t.wait_for("VERDAX - SPLITTING FILE", row=2, col=5)
            t.wait_for("File to split: ", row=7, col=5)
            t.send("data.bin", "Enter")
            t.wait_for(" Splitting File: DATA.BIN (500 kb)", row=7, col=5)
            t.wait_for("Destination Dir: ", row=9, col=5)
            t.send("a:", "Enter")
            t.wait_for("Destination Dir: A:\\", row=9, col=5)
            t.wait_for(" Splitsize (kb):", row=11, col=5)
            t.send("100", "Enter")
            t.wait_for("    Total Parts: %d" % PARTS, row=13, col=5)
            t.wait_for("[ESC] ..... Exit to MainMenu", row=23, col=5)
            settle()
            t.send("Space")
            t.wait_for("Splitting : DATA.BIN", row=12, col=15)
            # A pause before every part after the first, showing the part just finished.
            for k in range(2, PARTS + 1):
                t.wait_until(lambda: t.text_at(21, 30, 28) == "Press SPACE to continue ...." and
                             t.text_at(13, 27, 11) == "A:\\DATA.%03d" % (k - 1),
                             "the pause before part %d" % k, timeout=30)
                assert os.path.getsize(os.path.join(floppy, "DATA.%03d" % (k - 1))) == 10 * REC
                assert not os.path.exists(os.path.join(floppy, "DATA.%03d" % k)), t.dump()
                settle()
                t.send("x", "Escape")  # only SPACE ends the pause
                settle()
                assert t.text_at(21, 30, 28) == "Press SPACE to continue ....", t.dump()
                t.send("Space")
                t.wait_until(lambda: t.text_at(13, 27, 11) == "A:\\DATA.%03d" % k or
                             t.text_at(2, 5, 17) == "VERDAX - MAINMENU",
                             "part %d to begin" % k, timeout=30)
            t.wait_for("VERDAX - MAINMENU", row=2, col=5, timeout=30)
            assert sorted(os.listdir(floppy)) == ["DATA.%03d" % k for k in range(1, PARTS + 1)]
            expect_parts(data, floppy)

            # The join: part 4 is "on the next disk" until the wait screen asks for it.
            shutil.move(os.path.join(floppy, "DATA.004"), os.path.join(away, "DATA.004"))
            settle()
            t.send("F2")
            t.wait_for("VERDAX - JOINING FILE", row=2, col=5)
            t.wait_for("File to join: ", row=7, col=5)
            t.send("a:data.003", "Enter")
            t.wait_for("   Joining File: A:DATA.BIN (500 kbytes)", row=7, col=5)
            t.wait_for("Destination Dir: ", row=9, col=5)
            t.send("out", "Enter")
            t.wait_for("[SPACE] ... Continue", row=22, col=5)
            settle()
            t.send("Space")
            t.wait_for("Could not find: A:DATA.004", row=7, col=5, timeout=30)
            t.wait_for("[ESC] ..... Exit to MainMenu", row=23, col=5)
            shutil.move(os.path.join(away, "DATA.004"), os.path.join(floppy, "DATA.004"))
            settle()
            t.send("Space")
            t.wait_for("VERDAX - MAINMENU", row=2, col=5, timeout=30)
            out = os.path.join(root, "out", "DATA.BIN")
            r = subprocess.run(["cmp", src, out])
            assert r.returncode == 0, "joined file differs from the source"

            settle()
            t.send("Escape")
            assert t.wait_exit() == 0
    print("ok")


if __name__ == "__main__":
    main()
