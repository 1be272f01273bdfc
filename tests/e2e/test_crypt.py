"""F3 encrypts a file into a .ZZZ file under a password and F4 gives it back, through the real
binary in tmux with real key presses; the result is checked with cmp, and the password must
never be on the screen."""

import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from vdxterm import VdxTerm  # noqa: E402

PASSWORD = "Gr8Secret"
SIZE = 300 * 1024 + 77  # 31 blocks: the bar moves and the last block is short


def main():
    binary = sys.argv[1]
    with tempfile.TemporaryDirectory(prefix="vdx-crypt-e2e-") as root:
        data = os.urandom(SIZE)
        with open(os.path.join(root, "data.bin"), "wb") as f:
            f.write(data)
        os.mkdir(os.path.join(root, "out"))
        os.mkdir(os.path.join(root, "back"))
        env = {"HOME": root, "VDX_DRIVE_C": root}
        with VdxTerm(binary, env=env, cwd=root) as t:
            seen = []

            def look():
                lines = t.lines()
                seen.append(lines)
                assert not any(PASSWORD in l for l in lines), "password shown:\n" + t.dump()
                return lines

            def at_prompt(text):
                t.wait_for(text)
                look()
                time.sleep(0.2)  # the prompt empties the keyboard before it waits

            t.wait_for("VERDAX - MAINMENU", row=2, col=5)
            time.sleep(0.2)
            t.send("F3")
            t.wait_for("VERDAX - ENCRYPTING FILE", row=2, col=5)
            t.wait_for("   Encrypt file: ", row=7, col=5)
            t.send("data.bin", "Enter")
            t.wait_for("DATA.BIN (300 kb)", row=7, col=22)
            t.wait_for("Destination Dir: ", row=9, col=5)
            t.send("out", "Enter")
            t.wait_for("       Password: ", row=11, col=5)
            t.send(PASSWORD, "Enter")
            t.wait_for("         Verify: ", row=13, col=5)
            assert look()[10][21:21 + len(PASSWORD)] == "*" * len(PASSWORD), t.dump()
            t.send(PASSWORD, "Enter")
            at_prompt("[SPACE] ... Continue")
            assert look()[12][21:21 + len(PASSWORD)] == "*" * len(PASSWORD), t.dump()
            t.send("Space")
            t.wait_for("VERDAX - MAINMENU", row=2, col=5, timeout=30)
            look()
            zzz = os.path.join(root, "out", "DATA.ZZZ")
            assert os.path.getsize(zzz) == 32 * 10240, os.path.getsize(zzz)
            with open(zzz, "rb") as f:
                assert f.read(SIZE) != data[:SIZE]

            time.sleep(0.2)
            t.send("F4")
            t.wait_for("VERDAX - DECRYPTING FILE", row=2, col=5)
            t.wait_for("   Decrypt file: ", row=7, col=5)
            t.send("out\\data.bin", "Enter")  # opens OUT\DATA.ZZZ
            t.wait_for("DATA.BIN (310 kb)", row=7, col=22)
            t.wait_for("Destination Dir: ", row=9, col=5)
            t.send("back", "Enter")
            t.wait_for("       Password: ", row=11, col=5)
            t.send(PASSWORD, "Enter")
            at_prompt("[SPACE] ... Continue")
            t.send("Space")
            t.wait_for("VERDAX - MAINMENU", row=2, col=5, timeout=30)
            look()
            out = os.path.join(root, "back", "DATA.BIN")
            r = subprocess.run(["cmp", os.path.join(root, "data.bin"), out])
            assert r.returncode == 0, "decrypted file differs from the original"

            # A wrong password writes nothing.
            time.sleep(0.2)
            t.send("F4")
            t.wait_for("   Decrypt file: ", row=7, col=5)
            t.send("out\\data", "Enter")
            t.wait_for("Destination Dir: ", row=9, col=5)
            t.send("Enter")
            t.wait_for("       Password: ", row=11, col=5)
            t.send(PASSWORD.lower(), "Enter")
            at_prompt("Incorrect password ....")
            assert not os.path.exists(os.path.join(root, "DATA.BIN"))
            t.send("Escape")
            t.wait_for("VERDAX - MAINMENU", row=2, col=5)
            time.sleep(0.2)
            t.send("Escape")
            assert t.wait_exit() == 0
            for lines in seen:
                assert not any(PASSWORD in l for l in lines)
    print("ok")


if __name__ == "__main__":
    main()
