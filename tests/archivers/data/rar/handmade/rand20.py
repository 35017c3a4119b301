# Random valid RAR 2.0 LZ streams with every kind of match.
import sys, os, zlib, random; sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from rarmake import *
exec(open(os.path.join(os.path.dirname(os.path.abspath(__file__)), 'make20s.py')).read().split("w = Bits()")[0])
seed=int(sys.argv[1]); random.seed(seed)
w=Bits(); main,dist,rep=lz_tables(w)
out=bytearray(); od=[0,0,0,0]; odp=0; lastlen=0; lastdist=0
def copy(l,d):
    for i in range(l): out.append(out[-d] if d<=len(out) else 0)
def remember(l,d):
    global odp,lastlen,lastdist
    od[odp&3]=d; odp+=1; lastlen=l; lastdist=d
while len(out)<150000:
    r=random.random()
    if r<0.5 or len(out)<300:
        b=random.choice(b'abcdefgh \n'); sym(w,main,b); out.append(b); continue
    if r<0.8:
        d=random.choice([random.randrange(1,min(len(out),300)+1),random.randrange(1,min(len(out),1000000)+1)])
        adj=(1 if d>=0x2000 else 0)+(1 if d>=0x40000 else 0)
        lc=random.randrange(28); le=random.randrange(1<<LBITS[lc]) if LBITS[lc] else 0
        L=LB[lc]+3+le+adj
        sym(w,main,270+lc); w.put(le,LBITS[lc])
        dc,de,db=dist_code(d); sym(w,dist,dc); w.put(de,db)
        remember(L,d); copy(L,d); continue
    if r<0.85 and lastlen:
        sym(w,main,256); l,d=lastlen,lastdist; remember(l,d); copy(l,d); continue
    if r<0.93 and odp>=4:
        k=random.randrange(4); d=od[(odp-(k+1))&3]
        lc=random.randrange(28); le=random.randrange(1<<LBITS[lc]) if LBITS[lc] else 0
        L=LB[lc]+2+le
        if d>=0x101:
            L+=1
            if d>=0x2000:
                L+=1
                if d>=0x40000: L+=1
        sym(w,main,257+k); sym(w,rep,lc); w.put(le,LBITS[lc])
        remember(L,d); copy(L,d); continue
    k=random.randrange(8); e=random.randrange(1<<SBITS[k]); d=SB[k]+1+e
    if d>len(out): continue
    sym(w,main,261+k); w.put(e,SBITS[k]); remember(2,d); copy(2,d)
pk=w.bytes()
open('r20_%d.rar'%seed,'wb').write(archive('r.bin',pk,len(out),zlib.crc32(out),20,dict_flags=0x80))
