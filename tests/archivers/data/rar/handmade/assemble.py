import sys, struct, zlib; sys.path.insert(0, __import__('os').path.dirname(__import__('os').path.abspath(__file__)))
from rarmake import *
def members(p):
    d=open(p,'rb').read(); i=d.find(b'Rar!\x1a\x07\x00')+7; out=[]
    while i+7<=len(d):
        crc,typ,flags,size=struct.unpack_from('<HBHH',d,i)
        add=0
        if typ==0x74:
            ps,us,hos,fcrc=struct.unpack_from('<IIBI',d,i+7); ver=d[i+24]
            out.append((d[i+size:i+size+ps],us,fcrc,ver)); add=ps
        if typ==0x7b: break
        i+=size+add
    return out
def build(name, parts, version):
    ms=[]
    for (fn, newname) in parts:
        pk,us,crc,ver=members(fn)[0]; assert ver==version
        ms.append((newname,pk,us,crc,False))
    first=ms[0]
    open(name,'wb').write(archive(first[0],first[1],first[2],first[3],version,more=ms[1:]))
build('rar20_handmade.rar',[('tB.rar','match_and_last.txt'),('tC.rar','old_distance.txt'),('tD.rar','short_match.txt'),('tE.rar','far_match.txt'),('qG.rar','audio_one_channel.bin'),('qI.rar','audio_two_channels.bin'),('qH.rar','audio_then_lz_kept_table.bin')],20)
build('rar15_handmade.rar',[('r15b.rar','all_kinds.txt'),('r15c.rar','mixed_text.txt')],15)
