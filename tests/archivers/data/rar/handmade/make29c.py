# A RAR 2.9 member with two filters on the same block: the second one works on
# the output of the first (delta with one channel, then delta with two).
import sys, os, zlib; sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from rarmake import *
from make29b import tables, sym, end
from filters29 import filter_record, DELTA
w = Bits(); main, dist, low, rep = tables(w)
out = bytearray(b'head ')
for ch in out: sym(w, main, ch)
filter_record(w, main, 0, 64, {0: 1}, DELTA)
# the second filter: a new one (number 2), same block start, on the 64 bytes the first gives
rec_start = len(out)
filter_record(w, main, 2, 64, {0: 2}, DELTA)
src = bytes((i * 13 + 5) & 0xff for i in range(64))
for b in src: sym(w, main, b)
def delta(data, channels):
    res = bytearray(len(data)); pos = 0
    for c in range(channels):
        prev = 0
        for d in range(c, len(data), channels):
            prev = (prev - data[pos]) & 0xff; res[d] = prev; pos += 1
    return bytes(res)
out += delta(delta(src, 1), 2)
for ch in b' tail': sym(w, main, ch); out.append(ch)
end(w, main, False)
pk = w.bytes()
open('chain29.rar', 'wb').write(archive('chain.bin', pk, len(out), zlib.crc32(out), 29))
print(len(out), '%08x' % zlib.crc32(out))
