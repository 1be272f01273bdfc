"""Writes a copy of a file with every 1000th byte changed: the compare benchmarks' second file.

    python3 bench/make_diff.py FROM TO
"""

import sys


def main():
    data = bytearray(open(sys.argv[1], "rb").read())
    flip = bytes((b ^ 0x5A) for b in range(256))
    data[::1000] = data[::1000].translate(flip)
    open(sys.argv[2], "wb").write(data)


if __name__ == "__main__":
    main()
