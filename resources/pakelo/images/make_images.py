#!/usr/bin/env python3
"""Writes Pakelo's pictures: the toolbar strip (toolbar.bmp, thirteen 16 x 16
pictures, magenta is transparent), the program icon (program.ico) and the
archive node icon of the folder tree (archive.ico). The pictures are drawn as
character maps below; run this script again after changing one of them:

    python3 resources/pakelo/images/make_images.py
"""
import os
import struct

# One character per pixel; '.' is transparent.
PALETTE = {
    '.': (255, 0, 255),
    'k': (0, 0, 0),
    'w': (255, 255, 255),
    'y': (255, 214, 70),
    'o': (214, 158, 24),
    'n': (176, 108, 42),
    'N': (234, 190, 122),
    'r': (220, 32, 32),
    'g': (24, 160, 44),
    'b': (32, 82, 210),
    'B': (144, 182, 255),
    's': (122, 122, 122),
    'S': (204, 204, 204),
    'p': (150, 60, 170),
    'P': (212, 152, 226),
    'd': (70, 70, 70),
}
PALETTE_ORDER = '.kwyonNrgbBsSpPd'  # Index order in the 16-colour icons.

SIZE = 16


def blank():
    return [['.'] * SIZE for _ in range(SIZE)]


def paste(canvas, art, left, top):
    for y, row in enumerate(art):
        for x, c in enumerate(row):
            if c != '.' and 0 <= top + y < SIZE and 0 <= left + x < SIZE:
                canvas[top + y][left + x] = c
    return canvas


def picture(*layers):
    canvas = blank()
    for art, left, top in layers:
        paste(canvas, art, left, top)
    return [''.join(row) for row in canvas]


OPEN_FOLDER = [
    '................',
    '................',
    '.kkkk...........',
    'kwyyyk..........',
    'kyyyyykkkkkkk...',
    'kyyyyyyyyyyyyk..',
    'kyyyyyyyyyyyyk..',
    'kyykkkkkkkkkkkkk',
    'kyykoooooooooook',
    'kykoooooooooook.',
    'kykoooooooooook.',
    'kkoooooooooook..',
    'kkoooooooooook..',
    'kkkkkkkkkkkkk...',
    '................',
    '................',
]

BOX = [
    '..kkkkkkkkkkkk..',
    '.kNNNNNNNNNNNNk.',
    'kkkkkkkkkkkkkkkk',
    'knnnnnnnnnnnnnnk',
    'knnnnnnnnnnnnnnk',
    'knnnnnkkkknnnnnk',
    'knnnnnkwwknnnnnk',
    'knnnnnkkkknnnnnk',
    'knnnnnnnnnnnnnnk',
    'knnnnnnnnnnnnnnk',
    'kkkkkkkkkkkkkkkk',
]

SMALL_BOX = [
    '.kkkkkkk.',
    'kNNNNNNNk',
    'kkkkkkkkk',
    'knnnnnnnk',
    'knnnkknnk',
    'knnnnnnnk',
    'knnnnnnnk',
    'kkkkkkkkk',
]

SMALL_PURPLE_BOX = [row.replace('n', 'p').replace('N', 'P') for row in SMALL_BOX]

SMALL_DOC = [
    'kkkkk...',
    'kwwwkk..',
    'kwwwkwk.',
    'kwwwkkkk',
    'kwsssswk',
    'kwwwwwwk',
    'kwsssswk',
    'kwwwwwwk',
    'kwsssswk',
    'kkkkkkkk',
]

SMALL_FOLDER = [
    '.kkk.....',
    'kyyyk....',
    'kkkkkkkkk',
    'kyyyyyyyk',
    'kyyyyyyyk',
    'koooooook',
    'koooooook',
    'kkkkkkkkk',
]

ARROW_RIGHT = [
    '..g..',
    '..gg.',
    'ggggg',
    '..gg.',
    '..g..',
]

ARROW_DOWN_RIGHT = [
    'gggg.',
    'ggg..',
    'gggg.',
    'g.ggg',
    '...gg',
]

RED_CROSS = [
    'rr...rr',
    'rrr.rrr',
    '.rrrrr.',
    '..rrr..',
    '.rrrrr.',
    'rrr.rrr',
    'rr...rr',
]

CHECK = [
    '.......gg',
    '......ggg',
    '.....ggg.',
    'gg..ggg..',
    'ggggggg..',
    '.ggggg...',
    '..ggg....',
]

WINDOW = [
    'kkkkkkkk',
    'kbbbbbbk',
    'kwwwwwwk',
    'kwBBBBwk',
    'kwwwwwwk',
    'kkkkkkkk',
]

GEAR = [
    '......kk......',
    '...kk.kk.kk...',
    '...kSkSSkSk...',
    '....kSSSSk....',
    '.kkkSSkkSSkkk.',
    '.kSSSk..kSSSk.',
    '..kSk....kSk..',
    '..kSk....kSk..',
    '.kSSSk..kSSSk.',
    '.kkkSSkkSSkkk.',
    '....kSSSSk....',
    '...kSkSSkSk...',
    '...kk.kk.kk...',
    '......kk......',
]

SMALL_GEAR = [
    '...k...',
    '.kkskk.',
    '.kSSSk.',
    'kSSkSSk',
    '.kSSSk.',
    '.kkskk.',
    '...k...',
]

QUESTION = [
    '....kkkkkk....',
    '...kbbbbbbk...',
    '..kbbkkkkbbk..',
    '..kbbk..kbbk..',
    '...kk..kbbbk..',
    '......kbbbk...',
    '.....kbbbk....',
    '.....kbbk.....',
    '.....kbbk.....',
    '......kk......',
    '.....kbbk.....',
    '.....kbbk.....',
    '......kk......',
]

INFO = [
    '.....kkkkkk.....',
    '...kkbbbbbbkk...',
    '..kbbbbwwbbbbk..',
    '.kbbbbbwwbbbbbk.',
    '.kbbbbbbbbbbbbk.',
    'kbbbbbwwwbbbbbbk',
    'kbbbbbbwwbbbbbbk',
    'kbbbbbbwwbbbbbbk',
    'kbbbbbbwwbbbbbbk',
    'kbbbbbbwwbbbbbbk',
    '.kbbbbwwwwbbbbk.',
    '.kbbbbbbbbbbbbk.',
    '..kbbbbbbbbbbk..',
    '...kkbbbbbbkk...',
    '.....kkkkkk.....',
]

HOUSE = [
    '.......kk.......',
    '......krrk.kk...',
    '.....krrrrkdk...',
    '....krrrrrrkk...',
    '...krrrrrrrrk...',
    '..krrrrrrrrrrk..',
    '.krrrrrrrrrrrrk.',
    'kkkkkkkkkkkkkkkk',
    '..kwwwwwwwwwwk..',
    '..kwkkkwwBBBwk..',
    '..kwknkwwBkBwk..',
    '..kwknkwwBBBwk..',
    '..kwknkwwwwwwk..',
    '..kwknkwwwwwwk..',
    '..kkkkkkkkkkkk..',
]

TOOLBAR = [
    picture((OPEN_FOLDER, 0, 0)),                                                 # 0 open
    picture((BOX, 0, 3), (RED_CROSS, 9, 9)),                                      # 1 close
    picture((SMALL_DOC, 0, 0), (ARROW_RIGHT, 8, 2), (SMALL_BOX, 7, 8)),           # 2 compress files
    picture((SMALL_FOLDER, 0, 1), (ARROW_RIGHT, 9, 2), (SMALL_BOX, 7, 8)),        # 3 compress folder
    picture((SMALL_BOX, 0, 0), (ARROW_DOWN_RIGHT, 8, 1), (SMALL_DOC, 8, 6)),      # 4 extract
    picture((BOX, 0, 1), (WINDOW, 8, 10)),                                        # 5 self-extracting
    picture((SMALL_BOX, 0, 0), (ARROW_DOWN_RIGHT, 8, 1), (SMALL_PURPLE_BOX, 7, 8)),  # 6 re-compress
    picture((BOX, 0, 4), (CHECK, 7, 0)),                                          # 7 test
    picture((GEAR, 1, 1)),                                                        # 8 main settings
    picture((BOX, 0, 2), (SMALL_GEAR, 9, 9)),                                     # 9 archive settings
    picture((QUESTION, 1, 2)),                                                    # 10 help
    picture((INFO, 0, 0)),                                                        # 11 information
    picture((HOUSE, 0, 0)),                                                       # 12 home page
]

PROGRAM = picture((BOX, 0, 4), (ARROW_DOWN_RIGHT, 0, 0), (SMALL_DOC, 8, 0))
ARCHIVE_NODE = picture((BOX, 0, 3))


def check(pictures):
    for number, rows in enumerate(pictures):
        assert len(rows) == SIZE, number
        for row in rows:
            assert len(row) == SIZE and all(c in PALETTE for c in row), (number, row)


def toolbar_bmp(pictures):
    width, height = SIZE * len(pictures), SIZE
    stride = (width * 3 + 3) & ~3
    pixels = bytearray()
    for y in reversed(range(height)):  # Bottom-up rows.
        row = bytearray()
        for rows in pictures:
            for c in rows[y]:
                r, g, b = PALETTE[c]
                row += bytes((b, g, r))
        row += b'\0' * (stride - len(row))
        pixels += row
    info = struct.pack('<IiiHHIIiiII', 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    header = struct.pack('<2sIHHI', b'BM', 14 + len(info) + len(pixels), 0, 0, 14 + len(info))
    return header + info + pixels


def icon_image(rows, scale):
    """A 16-colour icon image (header, palette, colour bits, mask) of 16 * scale pixels."""
    size = SIZE * scale
    big = [''.join(c * scale for c in rows[y // scale]) for y in range(size)]
    palette = b''.join(bytes((PALETTE[c][2], PALETTE[c][1], PALETTE[c][0], 0)) for c in PALETTE_ORDER)
    palette = b'\0\0\0\0' + palette[4:]  # Transparent pixels are black under the mask.
    colour_stride = (size // 2 + 3) & ~3
    mask_stride = ((size + 31) // 32) * 4
    colour = bytearray()
    mask = bytearray()
    for y in reversed(range(size)):
        line = big[y]
        row = bytearray()
        for x in range(0, size, 2):
            row.append((PALETTE_ORDER.index(line[x]) << 4) | PALETTE_ORDER.index(line[x + 1]))
        colour += row + b'\0' * (colour_stride - len(row))
        bits = bytearray(mask_stride)
        for x, c in enumerate(line):
            if c == '.':
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    info = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 4, 0, len(colour) + len(mask), 0, 0, 16, 0)
    return size, info + palette + bytes(colour) + bytes(mask)


def icon_file(rows):
    images = [icon_image(rows, 2), icon_image(rows, 1)]  # 32 x 32 and 16 x 16.
    data = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, image in images:
        data += struct.pack('<BBBBHHII', size, size, 16, 0, 1, 4, len(image), offset)
        offset += len(image)
    return data + b''.join(image for _, image in images)


def main():
    check(TOOLBAR + [PROGRAM, ARCHIVE_NODE])
    folder = os.path.dirname(os.path.abspath(__file__))
    for name, data in (('toolbar.bmp', toolbar_bmp(TOOLBAR)),
                       ('program.ico', icon_file(PROGRAM)),
                       ('archive.ico', icon_file(ARCHIVE_NODE))):
        with open(os.path.join(folder, name), 'wb') as out:
            out.write(data)


if __name__ == '__main__':
    main()
