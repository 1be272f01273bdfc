"""F9 puts a new startup picture into C:\\WINDOWS\\WIN.COM, through the real binary in tmux with
real key presses: a picture that fails a test changes nothing, a good one gives a WIN.COM of the
old loader bytes followed by the picture, and the old WIN.COM is kept as WIN_REAL.COM.

Fixtures are made here: a made-up loader and small 4-bit run-length bitmaps.
"""

import os
import random
import struct
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from vdxterm import VdxTerm  # noqa: E402

MENU = "VERDAX - MAINMENU"
TITLE = "VERDAX - CHANGING WINDOWS STARTUP PICTURE"


def loader(size, seed):
    """Stand-in for the DOS part of WIN.COM: no byte is a "B", so it holds no "BM" pair."""
    rnd = random.Random(seed)
    return bytes(0x43 if b == 0x42 else b for b in rnd.randbytes(size))


def rle_picture(size, seed, bits=4):
    """A 16-colour bitmap of 8 x 2 pixels in 4-bit runs, padded to `size` bytes by a gap before
    the pixel data (which the data offset skips)."""
    pixels = bytes([8, 0x12, 0, 0, 8, 0x34, 0, 1])  # two rows, then the end of the bitmap
    gap = size - 14 - 40 - 64 - len(pixels)
    assert gap >= 0
    head = b"BM" + struct.pack("<IHHI", size, 0, 0, 14 + 40 + 64 + gap)
    info = struct.pack("<IiiHHIIiiII", 40, 8, 2, 1, bits, 2, len(pixels), 2835, 2835, 16, 0)
    rnd = random.Random(seed)
    palette = bytes(rnd.randrange(0x40) for _ in range(64))
    data = head + info + palette + loader(gap, seed + 1) + pixels
    assert len(data) == size and data.find(b"BM", 1) < 0
    return data


def read(path):
    with open(path, "rb") as f:
        return f.read()


def main():
    binary = sys.argv[1]
    with tempfile.TemporaryDirectory(prefix="vdx-winlogo-e2e-") as root:
        windows = os.path.join(root, "WINDOWS")
        os.mkdir(windows)
        win_com = os.path.join(windows, "WIN.COM")
        old = loader(1234, 1) + rle_picture(3000, 2)
        with open(win_com, "wb") as f:
            f.write(old)
        picture = rle_picture(20000, 3)  # 40 bar steps of 512 bytes
        with open(os.path.join(root, "logo.rle"), "wb") as f:
            f.write(picture)
        with open(os.path.join(root, "deep.rle"), "wb") as f:
            f.write(rle_picture(500, 4, bits=8))
        env = {"HOME": root, "VDX_DRIVE_C": root}
        with VdxTerm(binary, env=env, cwd=root) as t:
            def start_tool():
                t.wait_for(MENU, row=2, col=5)
                time.sleep(0.2)
                t.send("F9")
                t.wait_for(TITLE, row=2, col=5)
                t.wait_for("    Location: C:\\WINDOWS\\WIN.COM (4234 bytes)", row=7, col=5)
                t.wait_for("Picture Size: Less than 64302 bytes", row=9, col=5)
                t.wait_for(" New picture: ", row=11, col=5)
                time.sleep(0.2)

            # An 8-bit picture is refused and nothing changes.
            start_tool()
            t.send("deep.rle", "Enter")
            t.wait_for("This is not a 4 bits [.RLE] file ....", row=7, col=5)
            assert read(win_com) == old
            assert sorted(os.listdir(windows)) == ["WIN.COM"], os.listdir(windows)
            time.sleep(0.2)
            t.send("Escape")

            start_tool()
            t.send("logo.rle", "Enter")
            t.wait_for("Original WIN.COM has been renamed to WIN_REAL.COM ....", row=7, col=5)
            t.wait_for("Start WINDOWS to see changes ....", row=9, col=5)
            new = read(win_com)
            assert new[:1234] == old[:1234], "the loader bytes changed"
            assert new[1234:] == picture, "the picture is not the new one"
            assert len(new) == 1234 + len(picture)
            assert read(os.path.join(windows, "WIN_REAL.COM")) == old
            assert sorted(os.listdir(windows)) == ["WIN.COM", "WIN_REAL.COM"], os.listdir(windows)
            time.sleep(0.2)
            t.send("x")
            t.wait_for(MENU, row=2, col=5)
            time.sleep(0.2)
            t.send("Escape")
            assert t.wait_exit() == 0, t.stderr()
    print("ok")


if __name__ == "__main__":
    main()
