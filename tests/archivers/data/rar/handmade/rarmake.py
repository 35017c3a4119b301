# Hand-made RAR 2.0 / 1.5 streams for the codec tests, wrapped in RAR 4 archives.
import struct, zlib, sys

class Bits:
    def __init__(self): self.bits = []
    def put(self, value, count):
        for i in range(count - 1, -1, -1): self.bits.append((value >> i) & 1)
    def bytes(self):
        b = self.bits + [0] * (-len(self.bits) % 8)
        return bytes(int(''.join(map(str, b[i:i+8])), 2) for i in range(0, len(b), 8))

def canonical(lengths):
    codes = {}
    code = 0
    for l in range(1, 16):
        for sym, ln in enumerate(lengths):
            if ln == l:
                codes[sym] = (code, l); code += 1
        code <<= 1
    return codes

def header(data):
    crc = zlib.crc32(data[2:]) & 0xffff
    return struct.pack('<H', crc) + data[2:]

def archive(name, packed, unpacked_size, crc, version, method=0x33, dict_flags=0x20, solid=False, more=()):
    out = b'Rar!\x1a\x07\x00'
    out += header(struct.pack('<HBHH', 0, 0x73, 0, 13) + b'\0' * 6)
    entries = [(name, packed, unpacked_size, crc, solid)] + list(more)
    for (nm, pk, us, c, sl) in entries:
        nb = nm.encode()
        flags = 0x8000 | dict_flags | (0x10 if sl else 0)
        h = struct.pack('<HBHHIIBIIBBHI', 0, 0x74, flags, 32 + len(nb), len(pk), us, 2, c, 0x3a210000, version, method, len(nb), 0x20) + nb
        out += header(h) + pk
    out += header(struct.pack('<HBHH', 0, 0x7b, 0x4000, 7))
    return out
