#!/usr/bin/env python3
"""Writes Instoro's three icons (32 x 32, 32 bits with alpha): the setup icon of
the choice dialog (setup.ico), the extract drop entry's (extract.ico) and the
compress drop entry's (compress.ico). The pictures are 16 x 16 character maps
drawn at double size; run this script again after changing one of them:

    python3 resources/instoro/images/make_icons.py
"""
import os
import struct

PALETTE = {
    'k': (0, 0, 0),
    'w': (255, 255, 255),
    'y': (255, 214, 70),
    'o': (214, 158, 24),
    'n': (176, 108, 42),
    'r': (220, 32, 32),
    'g': (24, 160, 44),
    'b': (32, 82, 210),
}

# A parcel with a ribbon: the installer.
SETUP = [
    "................",
    "................",
    "......rrrr......",
    ".....r.rr.r.....",
    "..kkkkkrrkkkkk..",
    "..kyyyyrryyyyk..",
    "..kyyyyrryyyyk..",
    "..koooorrooook..",
    "..kyyyyrryyyyk..",
    "..kyyyyrryyyyk..",
    "..kyyyyrryyyyk..",
    "..kyyyyrryyyyk..",
    "..kyyyyrryyyyk..",
    "..kkkkkkkkkkkk..",
    "................",
    "................",
]

# A box with an arrow leaving it upwards: extract.
EXTRACT = [
    ".......gg.......",
    "......gggg......",
    ".....gggggg.....",
    "....gggggggg....",
    ".......gg.......",
    ".......gg.......",
    "..kkkkkggkkkkk..",
    "..knnnnggnnnnk..",
    "..kyyyyyyyyyyk..",
    "..kyyyyyyyyyyk..",
    "..kyyyyyyyyyyk..",
    "..kyyyyyyyyyyk..",
    "..kyyyyyyyyyyk..",
    "..kkkkkkkkkkkk..",
    "................",
    "................",
]

# A box with an arrow entering it from above: compress.
COMPRESS = [
    ".......bb.......",
    ".......bb.......",
    ".......bb.......",
    "....bbbbbbbb....",
    ".....bbbbbb.....",
    "......bbbb......",
    "..kkkkkbbkkkkk..",
    "..knnnnnnnnnnk..",
    "..kyyyyyyyyyyk..",
    "..kyyyyyyyyyyk..",
    "..kyyyyyyyyyyk..",
    "..kyyyyyyyyyyk..",
    "..kyyyyyyyyyyk..",
    "..kkkkkkkkkkkk..",
    "................",
    "................",
]


def icon_bytes(art):
    size = 32
    pixels = bytearray()
    mask = bytearray()
    for y in reversed(range(size)):  # Bitmaps are stored bottom-up.
        row_mask = 0
        for x in range(size):
            c = art[y // 2][x // 2]
            if c == '.':
                pixels += bytes((0, 0, 0, 0))
                row_mask |= 1 << (31 - x)
            else:
                r, g, b = PALETTE[c]
                pixels += bytes((b, g, r, 255))
        mask += struct.pack('>I', row_mask)
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, len(pixels) + len(mask), 0, 0, 0, 0)
    image = header + pixels + mask
    directory = struct.pack('<HHH', 0, 1, 1)
    entry = struct.pack('<BBBBHHII', size, size, 0, 0, 1, 32, len(image), 6 + 16)
    return directory + entry + image


def main():
    folder = os.path.dirname(os.path.abspath(__file__))
    for name, art in (('setup.ico', SETUP), ('extract.ico', EXTRACT), ('compress.ico', COMPRESS)):
        assert len(art) == 16 and all(len(row) == 16 for row in art), name
        with open(os.path.join(folder, name), 'wb') as f:
            f.write(icon_bytes(art))


if __name__ == '__main__':
    main()
