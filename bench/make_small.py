"""Makes the many small files the COPY2 benchmarks copy: F0000.DAT, F0001.DAT, ... of 1 to 65536
bytes (sizes spread by a stride, so that both one-block and two-block files are there), cut
from one block of random bytes.

    python3 bench/make_small.py DIR COUNT
"""

import os
import sys


def main():
    directory, count = sys.argv[1], int(sys.argv[2])
    os.makedirs(directory, exist_ok=True)
    data = os.urandom(65536)
    for i in range(count):
        with open(os.path.join(directory, "F%04d.DAT" % i), "wb") as f:
            f.write(data[:(i * 7919) % 65536 + 1])


if __name__ == "__main__":
    main()
