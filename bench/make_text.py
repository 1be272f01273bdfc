# English-like lines from a small vocabulary, with the marker "Verdax" once every 4 KiB: the text
# file of the search benchmarks (bench/editor.sh, bench/run-all.sh). A 1 MiB chunk, repeated.
#   python3 bench/make_text.py OUT SIZE_MIB
import random
import sys

random.seed(7)
words = ("the of and to in is was that for on with as by at from his her they this have are "
         "not but had were which one all their there been has when who will more no if out so "
         "said what up its about into than them can only other new some could time these two "
         "may then do first any my now such like our over man me even most made after also did "
         "many before must through back years where much your way well down should because "
         "each just those people how too little state good very make world still own see men "
         "work long get here between both life being under never day same another know while "
         "last might us great old year off come since against go came right used take "
         "three").split()
out, line = bytearray(), []
while len(out) < 1 << 20:
    w = random.choice(words)
    line.append(w.capitalize() if random.random() < 0.3 else w)
    if sum(len(x) + 1 for x in line) > 60:
        out += (" ".join(line) + "\n").encode()
        line = []
out = out[:1 << 20]
for pos in range(2000, len(out) - 10, 4096):
    out[pos:pos + 6] = b"Verdax"
with open(sys.argv[1], "wb") as f:
    for _ in range(int(sys.argv[2])):
        f.write(out)
