import sys, zlib, struct; sys.path.insert(0, __import__('os').path.dirname(__import__('os').path.abspath(__file__)))
from rarmake import *
def tables(w):
    w.put(0,1); w.put(0,1)
    bl=[0]*20
    for v in (4,5,6): bl[v]=2
    for v in (7,9): bl[v]=3
    for v in bl: w.put(v,4)
    bc=canonical(bl)
    lengths=[9]*256+[6]*21+[7]*22 + [5]*4+[6]*56 + [5]*15+[6]*2 + [4]*4+[5]*24
    for v in lengths: c,l=bc[v]; w.put(c,l)
    return canonical(lengths[:299]), canonical(lengths[299:359]), canonical(lengths[359:376]), canonical(lengths[376:])
def sym(w,t,s): c,l=t[s]; w.put(c,l)
def end(w, main, new_table):
    sym(w, main, 256); w.put(0,1); w.put(1 if new_table else 0,1)
# solid pair
w=Bits(); main,dist,low,rep=tables(w)
t1=b'solid member one, '
for ch in t1: sym(w,main,ch)
end(w, main, False)
pk1=w.bytes()
w=Bits()
t2=bytearray(b'two: ')
for ch in t2: sym(w,main,ch)
# short match 263..270: code 265 = base 16+1, 4 bits -> distance 17+e ; copy 2 bytes at distance 23
sym(w,main,266); w.put(23-17,4)
full=bytearray(t1)+t2
for i in range(2): full.append(full[-23])
end(w, main, True)
pk2=w.bytes()
t2=bytes(full[len(t1):])
a=archive('one.txt',pk1,len(t1),zlib.crc32(t1),29,more=[('two.txt',pk2,len(t2),zlib.crc32(t2),True)])
a=a[:7]+header(struct.pack('<HBHH',0,0x73,0x0008,13)+b'\0'*6)+a[20:]
open('solid29.rar','wb').write(a)
# a member whose filter is not a standard one
def readdata_small(b, v): b.put(0,2); b.put(v,4)
def readdata16(b, v): b.put(2,2); b.put(v,16)
w=Bits(); main,dist,low,rep=tables(w)
for ch in b'x'*8: sym(w,main,ch)
rec=Bits()
readdata_small(rec,0)          # filter number: new filter list
readdata_small(rec,0)          # block starts here
readdata16(rec,8)              # block length
prog=bytes([0x00,0x11,0x22,0x33,0x44])
prog=bytes([prog[1]^prog[2]^prog[3]^prog[4]])+prog[1:]
readdata_small(rec,len(prog))
for b in prog: rec.put(b,8)
code=rec.bytes()
sym(w,main,257)
first=0x80|0x20|((len(code)-1) if len(code)<=6 else 6)
w.put(first,8)
if len(code)>6: w.put(len(code)-7,8)
for b in code: w.put(b,8)
for ch in b'filtered': sym(w,main,ch)
end(w,main,False)
pk=w.bytes()
t=b'x'*8+b'filtered'
open('custom_filter29.rar','wb').write(archive('custom.bin',pk,len(t),zlib.crc32(t),29))
