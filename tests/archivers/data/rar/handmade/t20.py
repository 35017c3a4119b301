import sys, zlib; sys.path.insert(0, __import__('os').path.dirname(__import__('os').path.abspath(__file__)))
from rarmake import *
exec(open('make20s.py').read().split("w = Bits()")[0])
def copy(out, length, d):
    for i in range(length): out.append(out[-d])
def build(ops):
    w=Bits(); main,dist,rep=lz_tables(w); out=bytearray()
    for op in ops:
        if op[0]=='lit':
            for ch in op[1]: sym(w,main,ch); out.append(ch)
        elif op[0]=='match':
            match(w,main,dist,op[1],op[2]); copy(out,op[1],op[2]); last=(op[1],op[2])
        elif op[0]=='last':
            sym(w,main,256); copy(out,*last)
        elif op[0]=='rep':
            sym(w,main,257); c,e,b=length_code(op[1],2); sym(w,rep,c); w.put(e,b); copy(out,op[1]+(1 if last[1]>=0x101 else 0),last[1]); last=(op[1],last[1])
        elif op[0]=='short':
            sym(w,main,263); w.put(0,3); copy(out,2,9); last=(2,9)
    return w.bytes(), bytes(out)
tests = {
 'A': [('lit',b'RAR 2.0 test: abcabcabcabc, '),('match',20,3)],
 'B': [('lit',b'RAR 2.0 test: abcabcabcabc, '),('match',20,3),('last',)],
 'C': [('lit',b'RAR 2.0 test: abcabcabcabc, '),('match',20,3),('rep',5)],
 'D': [('lit',b'RAR 2.0 test: abcabcabcabc, '),('short',)],
 'E': [('lit',b'RAR 2.0 test: abcabcabcabc, far away'),('match',10,30)],
}
for k,ops in tests.items():
    pk,out=build(ops)
    open('t%s.rar'%k,'wb').write(archive('h.txt',pk,len(out),zlib.crc32(out),20))
def build_audio(channels, deltas, back):
    w=Bits(); main,dist,rep=lz_tables(w)
    for ch in b'abc': sym(w,main,ch)
    sym(w,main,269)
    audio=audio_tables(w,channels)
    n=0
    for i,dl in enumerate(deltas): sym(w,audio[i%channels],dl)
    size=3+len(deltas)
    if back:
        sym(w,audio[len(deltas)%channels],256)
        main,dist,rep=lz_tables(w)
        for ch in b' end.': sym(w,main,ch)
        size+=5
        if back==1: return w.bytes(), size
        size-=5
        # a match reaching back into the audio bytes, then a table record
        # that keeps every length (all differences zero)
        match(w,main,dist,12,8)
        sym(w,main,269)
        w.put(0,1); w.put(1,1)
        bl=[0]*19; bl[0]=1; bl[1]=1
        for v in bl: w.put(v,4)
        for i in range(374): w.put(0,1)
        for ch in b'kept': sym(w,main,ch)
        size+=16
        size+=5
    return w.bytes(), size
import os
for k,(ch,dl,back) in {'H1':(1,[10,250,3],1),'F':(1,[10,250,3],False),'G':(1,[10,250,3,3,3,0,0,128,7]*12,False),'H':(1,[10,250,3],2),'I':(2,[10,250,3,3,3,0,0,128,7]*12,False)}.items():
    pk,size=build_audio(ch,dl,back)
    open('p%s.bin'%k,'wb').write(pk); open('p%s.size'%k,'w').write(str(size))
