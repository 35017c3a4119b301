# A RAR 2.9 member whose filters work on blocks around the end of the 4 MB
# window: a delta block crossing it, then an E8/E9 block after it.
import sys, os, zlib, struct; sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from rarmake import *
from make29b import tables, sym, end
from filters29 import filter_record, DELTA, E8E9
w = Bits(); main, dist, low, rep = tables(w)
out = bytearray(b'a')
sym(w, main, ord('a'))
# one match of 258 bytes at distance 1, then "repeat the last match" until the window's end is near
sym(w, main, 271 + 27); w.put(31, 5); sym(w, dist, 0)
out += b'a' * 258
target = 0x400000 - 100
while len(out) + 258 <= target:
    sym(w, main, 258); out += b'a' * 258
while len(out) < target:
    sym(w, main, ord('b')); out.append(ord('b'))
# delta block of 200 bytes across the window's end
filter_record(w, main, 0, 200, {0: 1}, DELTA)
src = bytes((i * 7 + 3) & 0xff for i in range(200))
for b in src: sym(w, main, b)
prev = 0
for b in src:
    prev = (prev - b) & 0xff; out.append(prev)
for ch in b' between ': sym(w, main, ch); out.append(ch)
# E8/E9 block: call and jump targets made absolute by the compressor
start = len(out)
block = bytearray(b'\x90' * 8 + b'\xe8' + struct.pack('<I', start + 9 + 0x1234) + b'\x90' * 4 + b'\xe9' + struct.pack('<I', 0xffffff00) + b'\x90' * 40)
filter_record(w, main, 2, len(block), {}, E8E9)
for b in block: sym(w, main, b)
# the decoder's side of the E8/E9 transform, to know the expected bytes
dec = bytearray(block); pos = 0
while pos < len(dec) - 4:
    b = dec[pos]; pos += 1
    if b in (0xe8, 0xe9):
        offset = (pos + start) & 0xffffffff
        addr = struct.unpack_from('<I', dec, pos)[0]
        if addr & 0x80000000:
            if ((addr + offset) & 0x80000000) == 0: struct.pack_into('<I', dec, pos, (addr + 0x1000000) & 0xffffffff)
        elif (addr - 0x1000000) & 0x80000000:
            struct.pack_into('<I', dec, pos, (addr - offset) & 0xffffffff)
        pos += 4
out += dec
for ch in b' end.': sym(w, main, ch); out.append(ch)
end(w, main, False)
pk = w.bytes()
open('window29.rar', 'wb').write(archive('window.bin', pk, len(out), zlib.crc32(out), 29, dict_flags=0xc0))
open('window_expected.bin','wb').write(out)
print(len(out), len(pk), '%08x' % zlib.crc32(out))
