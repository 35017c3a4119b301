import sys, zlib; sys.path.insert(0, __import__('os').path.dirname(__import__('os').path.abspath(__file__)))
from make15 import *
text = b'RAR 1.5 stream with literals first, '
ops = [('lit', c) for c in text]
ops += [('st_match', 4, 9), ('st_match', 3, 20)]
ops += [('lit', c) for c in b'then more']
ops += [('st_leave',)]
ops += [('lit', c) for c in b' after leaving']
ops += [('short', 3, 5), ('short', 0, 1), ('lit', 65), ('short', 8, 12)]
ops += [('long', 0, 0, 40), ('long', 2, 0, 70), ('lit', 66)]
pk, out = stream15b(ops)
open('r15b.rar','wb').write(archive('h.txt', pk, len(out), zlib.crc32(out), 15))
print(out)
