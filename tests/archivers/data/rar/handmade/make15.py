# Encoder side of the RAR 1.5 method for tests: mirrors the decoder's adaptive
# state to emit literals, stored-mode matches, short and long matches.
import sys, zlib; sys.path.insert(0, __import__('os').path.dirname(__import__('os').path.abspath(__file__)))
from rarmake import *
L1=(2,[0x8000,0xa000,0xc000,0xd000,0xe000,0xea00,0xee00,0xf000,0xf200,0xf200,0xffff],[0,0,0,2,3,5,7,11,16,20,24,32,32])
L2=(3,[0xa000,0xc000,0xd000,0xe000,0xea00,0xee00,0xf000,0xf200,0xf240,0xffff],[0,0,0,0,5,7,9,13,18,22,26,34,36])
H0=(4,[0x8000,0xc000,0xe000,0xf200,0xf200,0xf200,0xf200,0xf200,0xffff],[0,0,0,0,0,8,16,24,33,33,33,33,33])
H1=(5,[0x2000,0xc000,0xe000,0xf000,0xf200,0xf200,0xf7e0,0xffff],[0,0,0,0,0,0,4,44,60,76,80,80,127])
H2=(5,[0x1000,0x2400,0x8000,0xc000,0xfa00,0xffff,0xffff,0xffff],[0,0,0,0,0,0,2,7,53,117,233,0,0])
H3=(6,[0x800,0x2400,0xee00,0xfe80,0xffff,0xffff,0xffff],[0,0,0,0,0,0,0,2,16,218,251,0,0])
H4=(8,[0xff00,0xffff,0xffff,0xffff,0xffff,0xffff],[0,0,0,0,0,0,0,0,0,255,0,0,0])
SL1=[1,3,4,4,5,6,7,8,8,4,4,5,6,6,4,0]; SX1=[0,0xa0,0xd0,0xe0,0xf0,0xf8,0xfc,0xfe,0xff,0xc0,0x80,0x90,0x98,0x9c,0xb0,0]
SL2=[2,3,3,3,4,4,5,6,6,4,4,5,6,6,4,0]; SX2=[0,0x40,0x60,0xa0,0xd0,0xe0,0xf0,0xf8,0xfc,0xc0,0x80,0x90,0x98,0x9c,0xb0,0]

def fixed_code(tab, v):
    start, bounds, pos = tab
    lower = 0
    for i in range(len(bounds)):
        length = start + i
        n = (bounds[i] - lower) >> (16 - length)
        if pos[length] <= v < pos[length] + n:
            code = lower + ((v - pos[length]) << (16 - length))
            return code >> (16 - length), length
        lower = bounds[i]
    raise ValueError('no code for %d' % v)

def corr(cs, ntp):
    k = 0
    for i in range(7, -1, -1):
        for j in range(32):
            cs[k] = (cs[k] & ~0xff) | i; k += 1
    for i in range(256): ntp[i] = 0
    for i in range(6, -1, -1): ntp[i] = (7 - i) * 32

class Enc:
    def __init__(s):
        s.w = Bits(); s.out = bytearray()
        s.chset = [i << 8 for i in range(256)]; s.chsetb = list(s.chset); s.chseta = list(range(256))
        s.chsetc = [((~i + 1) & 0xff) << 8 for i in range(256)]
        s.ntp = [0]*256; s.ntpb = [0]*256; s.ntpc = [0]*256
        corr(s.chsetb, s.ntpb)
        s.avrplc = 0x3500; s.avrplcb = s.avrln1 = s.avrln2 = s.avrln3 = s.numhuf = s.buf60 = 0
        s.maxdist3 = 0x2001; s.nhfb = s.nlzb = 0x80
        s.flagscnt = 0; s.flagbuf = 0; s.stmode = False; s.lcount = 0
        s.olddist = [0]*4; s.odp = 0; s.lastdist = 0; s.lastlen = 0
        s.pending = []   # flag bits wanted, emitted in bytes
    def put(s, v, n): s.w.put(v, n)
    def fixed(s, tab, v):
        c, l = fixed_code(tab, v); s.put(c, l)
    # The decoder reads a flags byte before the operations it governs, so the
    # encoder plans whole groups: take the flags byte it will need.
    def flags(s, byte):
        place = [p for p in range(256) if s.chsetc[p] >> 8 == byte][0]
        s.fixed(H2, place)
        while True:
            fl = s.chsetc[place]; s.flagbuf = fl >> 8
            newp = s.ntpc[fl & 0xff]; s.ntpc[fl & 0xff] += 1; fl += 1
            if fl & 0xff: break
            corr(s.chsetc, s.ntpc)
        s.chsetc[place] = s.chsetc[newp]; s.chsetc[newp] = fl & 0xffff
    def copy(s, d, n):
        for i in range(n): s.out.append(s.out[-d])
    def literal(s, b):
        # HuffDecode
        if s.avrplc > 0x75ff: tab = H4
        elif s.avrplc > 0x5dff: tab = H3
        elif s.avrplc > 0x35ff: tab = H2
        elif s.avrplc > 0x0dff: tab = H1
        else: tab = H0
        place = [p for p in range(256) if s.chset[p] >> 8 == b][0]
        if s.stmode:
            assert place != 0xff
            s.fixed(tab, place + 1)
        else:
            s.fixed(tab, place)
            s.numhuf += 1
            if s.numhuf - 1 >= 16 and s.flagscnt == 0: s.stmode = True
        s.avrplc += place; s.avrplc -= s.avrplc >> 8
        s.nhfb += 16
        if s.nhfb > 0xff: s.nhfb = 0x90; s.nlzb >>= 1
        s.out.append(s.chset[place] >> 8)
        while True:
            cur = s.chset[place]; newp = s.ntp[cur & 0xff]; s.ntp[cur & 0xff] += 1; cur += 1
            if (cur & 0xff) > 0xa1: corr(s.chset, s.ntp)
            else: break
        s.chset[place] = s.chset[newp]; s.chset[newp] = cur & 0xffff
    def st_match(s, length, dist):
        # stored-mode escape: place 0 with the next 16 bits <= 0xfff, then '0'
        assert s.stmode
        tab = H0 if s.avrplc <= 0x0dff else None
        if s.avrplc > 0x75ff: tab = H4
        elif s.avrplc > 0x5dff: tab = H3
        elif s.avrplc > 0x35ff: tab = H2
        elif s.avrplc > 0x0dff: tab = H1
        c, l = fixed_code(tab, 0)
        s.put(c, l)   # the decoder peeked 16 bits before: code bits + following must be <= 0xfff -> code starts with 0000
        s.put(0, 1); s.put(1 if length == 4 else 0, 1)
        s.fixed(H2, dist >> 5); s.put(dist & 31, 5)
        s.copy(dist, length)
    def st_leave(s):
        tab = H0
        if s.avrplc > 0x75ff: tab = H4
        elif s.avrplc > 0x5dff: tab = H3
        elif s.avrplc > 0x35ff: tab = H2
        elif s.avrplc > 0x0dff: tab = H1
        c, l = fixed_code(tab, 0); s.put(c, l); s.put(1, 1)
        s.numhuf = 0; s.stmode = False

def stream15(ops_builder):
    e = Enc()
    ops_builder(e)
    return e.w.bytes(), bytes(e.out)

class Enc2(Enc):
    def __init__(s, planned):
        Enc.__init__(s); s.planned = list(planned); s.record = []; s.cur = None
        s.flagscnt = 8; s.fetch()
    def fetch(s):
        byte = s.planned.pop(0) if s.planned else 0xff
        s.flags(byte)
        s.record.append([])
    def bit(s, b):
        s.flagscnt -= 1
        if s.flagscnt < 0:
            s.fetch(); s.flagscnt = 7
        s.record[-1].append(b)
    def lit(s, b):
        if not s.stmode:
            if s.nlzb > s.nhfb: s.bit(1); s.bit(1)   # '01' -> HuffDecode
            else: s.bit(1)
        s.literal(b)
    def short(s, length, dist):
        # ShortLZ with a length code 0..8 (length+2 bytes) and a distance from the order table
        s.bit(0); s.bit(0)
        s.numhuf = 0
        xs, ls = (SX1, SL1) if s.avrln1 < 37 else (SX2, SL2)
        n = ls[length] if not ((length == 1 and xs is SX1) or (length == 3 and xs is SX2)) else s.buf60 + 3
        s.put(xs[length] >> (8 - n), n)
        s.lcount = 0
        s.avrln1 += length; s.avrln1 -= s.avrln1 >> 4
        place = s.chseta.index(dist - 1)
        s.fixed(H2, place)
        d = s.chseta[place]
        if place > 0:
            s.chseta[place] = s.chseta[place - 1]; s.chseta[place - 1] = d
        s.olddist[s.odp] = dist; s.odp = (s.odp + 1) & 3
        s.lastlen = length + 2; s.lastdist = dist
        s.copy(dist, length + 2)
    def long(s, lcode, hi, low7):
        # LongLZ: length code (unary while avr_ln2 < 64), distance high part
        # from the order table, 7 low bits.
        if s.nlzb > s.nhfb: s.bit(1)
        else: s.bit(0); s.bit(1)
        s.numhuf = 0
        s.nlzb += 16
        if s.nlzb > 0xff: s.nlzb = 0x90; s.nhfb >>= 1
        oldavr2 = s.avrln2
        assert s.avrln2 < 64 and lcode < 8
        s.put(1, lcode + 1)
        length = lcode
        s.avrln2 += length; s.avrln2 -= s.avrln2 >> 5
        tab = H2 if s.avrplcb > 0x28ff else (H1 if s.avrplcb > 0x6ff else H0)
        place = [p for p in range(256) if s.chsetb[p] >> 8 == hi][0]
        s.fixed(tab, place)
        s.avrplcb += place; s.avrplcb -= s.avrplcb >> 8
        while True:
            dist = s.chsetb[place & 0xff]; newp = s.ntpb[dist & 0xff]; s.ntpb[dist & 0xff] += 1; dist += 1
            if dist & 0xff: break
            corr(s.chsetb, s.ntpb)
        s.chsetb[place & 0xff] = s.chsetb[newp]; s.chsetb[newp] = dist & 0xffff
        s.put(low7, 7)
        dist = ((dist & 0xff00) | (low7 << 1)) >> 1
        oldavr3 = s.avrln3
        if length != 1 and length != 4:
            if length == 0 and dist <= s.maxdist3: s.avrln3 += 1; s.avrln3 -= s.avrln3 >> 8
            elif s.avrln3 > 0: s.avrln3 -= 1
        length += 3
        if dist >= s.maxdist3: length += 1
        if dist <= 256: length += 8
        s.maxdist3 = 0x7f00 if (oldavr3 > 0xb0 or (s.avrplc >= 0x2a00 and oldavr2 < 0x40)) else 0x2001
        s.olddist[s.odp] = dist; s.odp = (s.odp + 1) & 3
        s.lastlen = length; s.lastdist = dist
        s.copy(dist, length)

def stream15b(ops):
    def run(planned):
        e = Enc2(planned)
        for op in ops:
            if e.stmode and op[0] in ('short', 'long'): e.st_leave()
            getattr(e, op[0])(*op[1:])
        return e
    first = run([])
    planned = []
    for bits in first.record:
        bits = bits + [1] * (8 - len(bits))
        planned.append(int(''.join(map(str, bits)), 2))
    e = run(planned)
    assert [b for r in e.record for b in r] == [b for r in first.record for b in r]
    return e.w.bytes(), bytes(e.out)
