"""The README's first five minutes, through the real binary in tmux: drive A: comes from the
drives file as a 1.44 MB floppy, a file is split onto it and joined back; then the same with
parts that fill the floppy, changing the disk at each pause. Also: the README's picture of the
main menu is what the binary shows, and a bad line of the drives file is reported on stderr,
naming the file and the line, while the program starts as usual.

Run as: python3 test_first_walk.py path/to/vdx
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from vdxterm import VdxTerm  # noqa: E402

README = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "README.md")
KB = 1024


def settle():
    time.sleep(0.2)  # the screen empties the keyboard before it waits


def readme_menu():
    """The README's picture of the main menu: the first text block that shows it."""
    with open(README, encoding="utf-8") as f:
        text = f.read()
    m = re.search(r"```text\n(.*?VERDAX - MAINMENU.*?)```", text, re.S)
    assert m, "the README has no picture of the main menu"
    return m.group(1).rstrip("\n").split("\n")


def comparable(lines):
    """Menu lines without what changes from run to run: the clock and the free space."""
    out = []
    for line in lines:
        line = line.rstrip()
        line = re.sub(r"[ 12]\d:[0-5]\d:[0-5]\d(?=║$)", "HH:MM:SS", line)
        line = re.sub(r"FREE DISKSPACE: \d+ kbytes +", "FREE DISKSPACE: N kbytes", line)
        out.append(line)
    while out and not out[-1]:
        out.pop()
    return out


def split(t, name, size_kb, parts, on_pause=None):
    """F1: `name` onto A: in parts of `size_kb`. At each pause on_pause(part) is called, then
    SPACE is pressed; when on_pause returns True, the split is left waiting there instead."""
    base = name.split(".")[0].upper()
    t.send("F1")
    t.wait_for("File to split: ", row=7, col=5)
    t.send(name, "Enter")
    t.wait_for("Destination Dir: ", row=9, col=5)
    t.send("a:", "Enter")
    t.wait_for(" Splitsize (kb):", row=11, col=5)
    t.send(str(size_kb), "Enter")
    t.wait_for("    Total Parts: %d" % parts, row=13, col=5)
    settle()
    t.send("Space")
    for k in range(2, parts + 1):
        t.wait_until(lambda: t.text_at(21, 30, 28) == "Press SPACE to continue ...." and
                     t.text_at(13, 27, len(base) + 7) == "A:\\%s.%03d" % (base, k - 1),
                     "the pause before part %d" % k, timeout=30)
        if on_pause and on_pause(k - 1):
            return
        settle()
        t.send("Space")
    t.wait_for("VERDAX - MAINMENU", row=2, col=5, timeout=30)


def join(t, name, shown, dest, on_missing=None):
    """F2: `name` into `dest`; on_missing(part) is called at each "Could not find"."""
    t.send("F2")
    t.wait_for("File to join: ", row=7, col=5)
    t.send(name, "Enter")
    t.wait_for("   Joining File: " + shown, row=7, col=5)
    t.wait_for("Destination Dir: ", row=9, col=5)
    t.send(dest, "Enter")
    t.wait_for("[SPACE] ... Continue", row=22, col=5)
    settle()
    t.send("Space")
    while True:
        t.wait_until(lambda: t.text_at(2, 5, 17) == "VERDAX - MAINMENU" or
                     t.text_at(7, 5, 16) == "Could not find: ", "the join to end", timeout=30)
        if t.text_at(2, 5, 17) == "VERDAX - MAINMENU":
            return
        missing = re.search(r"Could not find: (\S+)", t.lines()[6]).group(1)
        on_missing(missing)
        settle()
        t.send("Space")
        t.wait_gone("Could not find: " + missing)


def same(a, b):
    return subprocess.run(["cmp", a, b]).returncode == 0


def main():
    binary = sys.argv[1]
    with tempfile.TemporaryDirectory(prefix="vdx-walk-e2e-") as home:
        for d in ("floppy", "back", "disks", ".config/vdx"):
            os.makedirs(os.path.join(home, d))
        drives = os.path.join(home, ".config", "vdx", "drives")
        with open(drives, "w") as f:
            f.write("# made for the walk\nA = %s/floppy:1440k\nB: /nowhere\n" % home)
        photos = os.path.join(home, "photos.tar")
        big = os.path.join(home, "big.tar")
        with open(photos, "wb") as f:
            f.write(os.urandom(1000000))
        with open(big, "wb") as f:
            f.write(os.urandom(3000000))
        floppy = os.path.join(home, "floppy")
        disks = os.path.join(home, "disks")
        env = {"HOME": home, "XDG_CONFIG_HOME": os.path.join(home, ".config")}
        with VdxTerm(binary, env=env, cwd=home) as t:
            t.wait_for("VERDAX - MAINMENU", row=2, col=5)
            t.wait_until(lambda: re.match(r"[ 12]\d:[0-5]\d:[0-5]\d$", t.text_at(2, 69, 8)),
                         "the clock")
            assert t.text_at(4, 5, 22) == "CURRENT DIRECTORY: C:\\", t.dump()
            err = t.stderr()
            assert err.startswith("vdx: %s:3: not a drive line" % drives), err
            assert comparable(t.lines()) == comparable(readme_menu()), (
                "the README's menu differs from the screen:\n%s" % t.dump())

            # The walk: 400 kB parts, all on the floppy, joined into C:\BACK.
            settle()
            split(t, "photos.tar", 400, 3)
            assert sorted(os.listdir(floppy)) == ["PHOTOS.001", "PHOTOS.002", "PHOTOS.003"]
            settle()
            join(t, "a:photos", "A:PHOTOS.TAR (976 kbytes)", "back")
            assert same(photos, os.path.join(home, "back", "PHOTOS.TAR")), "joined file differs"

            # Parts that fill the (emptied) floppy: without a disk change the next part finds
            # it full.
            for name in os.listdir(floppy):
                os.remove(os.path.join(floppy, name))
            settle()
            split(t, "big.tar", 1400, 3, on_pause=lambda part: True)
            settle()
            t.send("Space")
            t.wait_for("Drive A: is full", row=7, col=5, timeout=30)
            settle()
            t.send("Escape")
            t.wait_for("VERDAX - MAINMENU", row=2, col=5)
            for name in os.listdir(floppy):
                os.remove(os.path.join(floppy, name))

            # With a disk change at each pause, and the parts put back one by one for the join.
            def change_disk(part):
                for name in os.listdir(floppy):
                    shutil.move(os.path.join(floppy, name), os.path.join(disks, name))
            settle()
            split(t, "big.tar", 1400, 3, on_pause=change_disk)
            change_disk(3)  # then the first disk back in, as the README says
            assert sorted(os.listdir(disks)) == ["BIG.001", "BIG.002", "BIG.003"]
            shutil.move(os.path.join(disks, "BIG.001"), floppy)

            def put_back(missing):
                assert missing.startswith("A:BIG.00"), missing
                shutil.move(os.path.join(disks, missing[2:]), floppy)
            settle()
            join(t, "a:big", "A:BIG.TAR (2929 kbytes)", "back", on_missing=put_back)
            assert same(big, os.path.join(home, "back", "BIG.TAR")), "joined file differs"
            settle()
            t.send("Escape")
            assert t.wait_exit() == 0
    print("ok")


if __name__ == "__main__":
    main()
