import sys; sys.path.insert(0, __import__('os').path.dirname(__import__('os').path.abspath(__file__)))
from rarmake import *
LB = [0,1,2,3,4,5,6,7,8,10,12,14,16,20,24,28,32,40,48,56,64,80,96,112,128,160,192,224]
LBITS = [0,0,0,0,0,0,0,0,1,1,1,1,2,2,2,2,3,3,3,3,4,4,4,4,5,5,5,5]
DB = [0,1,2,3,4,6,8,12,16,24,32,48,64,96,128,192,256,384,512,768,1024,1536,2048,3072,4096,6144,8192,12288,16384,24576,32768,49152,65536,98304,131072,196608,262144,327680,393216,458752,524288,589824,655360,720896,786432,851968,917504,983040]
DBITS = [0,0,0,0,1,1,2,2,3,3,4,4,5,5,6,6,7,7,8,8,9,9,10,10,11,11,12,12,13,13,14,14,15,15,16,16,16,16,16,16,16,16,16,16,16,16,16,16]
SB=[0,4,8,16,32,64,128,192]; SBITS=[2,2,3,4,5,6,6,6]

def lz_tables(w, keep=False):
    w.put(0, 1)            # LZ block
    w.put(1 if keep else 0, 1)
    bl = [0]*19
    for v in (4,5,6): bl[v] = 2
    for v in (7,9): bl[v] = 3
    for v in bl: w.put(v, 4)
    bc = canonical(bl)
    lengths = [9]*256 + [6]*22 + [7]*20 + [5]*16 + [6]*32 + [4]*4 + [5]*24
    for v in lengths:
        c, l = bc[v]; w.put(c, l)
    return canonical(lengths[:298]), canonical(lengths[298:346]), canonical(lengths[346:])

def audio_tables(w, channels):
    w.put(1, 1); w.put(0, 1); w.put(channels - 1, 2)
    bl = [0]*19; bl[8] = 1; bl[9] = 1
    for v in bl: w.put(v, 4)
    lengths = [8]*255 + [9]*2
    for i in range(257 * channels): w.put(0 if lengths[i % 257] == 8 else 1, 1)
    return [canonical(lengths) for _ in range(channels)]

def sym(w, table, s):
    c, l = table[s]; w.put(c, l)

def length_code(length, base):  # returns (code, extra, bits)
    for i in range(27, -1, -1):
        if LB[i] + base <= length:
            return i, length - LB[i] - base, LBITS[i]

def dist_code(d):
    for i in range(47, -1, -1):
        if DB[i] + 1 <= d: return i, d - DB[i] - 1, DBITS[i]

def match(w, main, dist, length, d):
    # the decoder adds 1 or 2 to the length for far distances
    adj = (1 if d >= 0x2000 else 0) + (1 if d >= 0x40000 else 0)
    c, e, b = length_code(length - adj, 3)
    sym(w, main, 270 + c); w.put(e, b)
    dc, de, db = dist_code(d)
    sym(w, dist, dc); w.put(de, db)
    return length

w = Bits()
main, dist, rep = lz_tables(w)
text = b'RAR 2.0 test: abcabcabcabc, '
out = bytearray()
for ch in text: sym(w, main, ch); out.append(ch)
stage=int(sys.argv[1])
if stage>1:
    # long match (distance 3, length 20) then repeat-last (256)
    match(w, main, dist, 20, 3); out += bytes(out[-3 + i - 0] if False else 0 for i in range(0))
    def copy(out, length, d):
        for i in range(length): out.append(out[-d])
    copy(out, 20, 3)
    sym(w, main, 256); copy(out, 20, 3)   # repeats length 20 distance 3
    # old distance 0 (257) with length code from rep table: length 5, distance 3 (< 0x101 so no adjust)
    sym(w, main, 257); c, e, b = length_code(5, 2); sym(w, rep, c); w.put(e, b); copy(out, 5, 3)
    # short match 261..268: distance 9 (code 262: base 4+1=5, 2 bits -> 5..8? use code 263: base 8+1=9, 3 bits)
    sym(w, main, 263); w.put(0, 3); copy(out, 2, 9)
    for ch in b' far: ': sym(w, main, ch); out.append(ch)
    # a match at distance 30 length 10
    match(w, main, dist, 10, 30); copy(out, 10, 30)
    # switch to audio mode, one channel
    sym(w, main, 269)
    audio = audio_tables(w, 1)
    deltas = [10, 250, 3, 3, 3, 0, 0, 128, 7] * 12
    for dl in deltas: sym(w, audio[0], dl)
    # back to LZ with the keep bit (all differences 0 from the previous LZ lengths)
    sym(w, audio[0], 256)
    w.put(0, 1); w.put(1, 1)
    bl = [0]*19; bl[0] = 1; bl[1] = 1
    for v in bl: w.put(v, 4)
    for i in range(374): w.put(0, 1)
    for ch in b' end.': sym(w, main, ch)

packed = w.bytes()
sys.stdout.buffer.write(packed)
