import sys, zlib, random; sys.path.insert(0, __import__('os').path.dirname(__import__('os').path.abspath(__file__)))
from make15 import *
random.seed(7)
words = b'the quick brown fox jumps over lazy dogs and then some archive text for testing'.split()
ops = []
n = 0
while n < 3000:
    r = random.random()
    if r < 0.85 or n < 300:
        w = random.choice(words) + b' '
        ops += [('lit', c) for c in w]; n += len(w)
    elif r < 0.93:
        ops.append(('short', random.randrange(0, 9), random.randrange(1, 40))); n += 10
    else:
        ops.append(('long', random.randrange(0, 6), 0, random.randrange(1, 100))); n += 16
def safe(ops):
    # drop matches reaching before the start
    out = []; size = 0
    for op in ops:
        if op[0] == 'short' and op[2] > size: continue
        if op[0] == 'long' and op[3] > size: continue
        out.append(op); size += 1 if op[0] == 'lit' else 20
    return out
ops = safe(ops)
try:
    pk, out = stream15b(ops)
except Exception as e:
    print('fail', e); raise
open('r15c.rar','wb').write(archive('h.txt', pk, len(out), zlib.crc32(out), 15))
print(len(out), len(pk))
