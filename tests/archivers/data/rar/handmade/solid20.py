import sys, zlib; sys.path.insert(0, __import__('os').path.dirname(__import__('os').path.abspath(__file__)))
from rarmake import *
exec(open('make20s.py').read().split("w = Bits()")[0])
# member 1: literals, then a table record after its last byte for member 2
w=Bits(); main,dist,rep=lz_tables(w)
t1=b'first member of a solid pair; '
for ch in t1: sym(w,main,ch)
sym(w,main,269)
main,dist,rep=lz_tables(w)
pk1=w.bytes()
# member 2: no table record, a match into member 1
w=Bits()
t2=bytearray(b'second: ')
for ch in t2: sym(w,main,ch)
match(w,main,dist,12,len(t1)+8)
full=bytearray(t1)+t2
for i in range(12): full.append(full[-(len(t1)+8)])
t2=bytes(full[len(t1):])
pk2=w.bytes()
data = archive('one.txt',pk1,len(t1),zlib.crc32(t1),20,more=[('two.txt',pk2,len(t2),zlib.crc32(t2),True)])
# archive header flag 0x0008: solid archive
data = data[:7] + header(struct.pack('<HBHH',0,0x73,0x0008,13)+b'\0'*6) + data[20:]
open('solid20.rar','wb').write(data)
print(t2)
