# Random valid RAR 2.9 LZ streams: every kind of match, far distances, low
# distance repeats; the expected output is computed here, 7-Zip checks it.
import sys, os, zlib, random; sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from rarmake import *
from make29b import tables, sym, end
LB=[0,1,2,3,4,5,6,7,8,10,12,14,16,20,24,28,32,40,48,56,64,80,96,112,128,160,192,224]
LBITS=[0,0,0,0,0,0,0,0,1,1,1,1,2,2,2,2,3,3,3,3,4,4,4,4,5,5,5,5]
DB=[];DBITS=[]
d=0
for b,c in enumerate([4,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,14,0,12]):
    for j in range(c): DB.append(d); DBITS.append(b); d+=1<<b
SB=[0,4,8,16,32,64,128,192];SBITS=[2,2,3,4,5,6,6,6]
seed=int(sys.argv[1]); random.seed(seed)
w=Bits(); main,dist,low,rep=tables(w)
out=bytearray(); olddist=[0,0,0,0]; lastlen=0; prevlow=0; lowrep=0
def copy(l,dd):
    for i in range(l): out.append(out[-dd] if dd<=len(out) else 0)
target=random.choice([20000,200000,600000])
while len(out)<target:
    r=random.random()
    if r<0.45 or len(out)<300:
        b=random.randrange(256) if random.random()<0.3 else random.choice(b'etaoin shrdlu'); sym(w,main,b); out.append(b); continue
    if r<0.75:
        # normal match
        maxd=min(len(out),4000000)
        dd=random.choice([random.randrange(1,min(maxd,300)+1), random.randrange(1,maxd+1)])
        slot=max(i for i in range(60) if DB[i]+1<=dd)
        extra=dd-DB[slot]-1; bits=DBITS[slot]
        adj=(1 if dd>=0x2000 else 0)+(1 if dd>=0x40000 else 0)
        lc=random.randrange(28); le=random.randrange(1<<LBITS[lc]) if LBITS[lc] else 0
        length=LB[lc]+3+le+adj
        sym(w,main,271+lc); w.put(le,LBITS[lc])
        sym(w,dist,slot)
        if bits>0:
            if slot>9:
                if bits>4: w.put(extra>>4,bits-4)
                lowv=extra&15
                if lowrep>0:
                    # the decoder adds the previous low bits: only allowed if they match
                    if lowv!=prevlow:
                        # cannot express: fall back by undoing is hard; choose dd so low matches
                        pass
                    lowrep-=1
                else:
                    if random.random()<0.1 and lowv==prevlow:
                        sym(w,low,16); lowrep=15
                    else:
                        sym(w,low,lowv); prevlow=lowv
            else:
                w.put(extra,bits)
        # when repeating, the low bits come from prevlow
        if slot>9 and bits>0:
            dd=DB[slot]+1+((extra>>4)<<4)+prevlow if True else dd
        olddist=[dd]+olddist[:3]; lastlen=length; copy(length,dd); continue
    if r<0.82 and lastlen:
        sym(w,main,258); copy(lastlen,olddist[0]); continue
    if r<0.92 and olddist[0]:
        k=random.randrange(4)
        if olddist[k]==0: continue
        dd=olddist[k]; olddist=[dd]+olddist[:k]+olddist[k+1:]
        lc=random.randrange(28); le=random.randrange(1<<LBITS[lc]) if LBITS[lc] else 0
        length=LB[lc]+2+le
        sym(w,main,259+k); sym(w,rep,lc); w.put(le,LBITS[lc])
        lastlen=length; copy(length,dd); continue
    k=random.randrange(8); e=random.randrange(1<<SBITS[k]); dd=SB[k]+1+e
    if dd>len(out): continue
    sym(w,main,263+k); w.put(e,SBITS[k]); olddist=[dd]+olddist[:3]; lastlen=2; copy(2,dd)
end(w,main,False)
pk=w.bytes()
open('rand%d.rar'%seed,'wb').write(archive('r.bin',pk,len(out),zlib.crc32(out),29,dict_flags=0xc0))
