"""The pixels of a PNG, read with the standard library alone, for the tests
that hold a client's picture of wugview's output (ans_test.py,
browser_test.py)."""

import struct
import zlib

CHANNELS = {2: 3, 3: 1, 6: 4}  # colour type: RGB, palette, RGBA


def read_png(path):
    """The pixels of a PNG of 8-bit RGB or RGBA, or of a palette of 1 to 8
    bits, not interlaced, as rows of (r, g, b)."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise AssertionError("%s is no PNG" % path)
    i, idat, palette = 8, b"", []
    width = height = depth = kind = interlace = 0
    while i < len(data):
        length, chunk = struct.unpack(">I4s", data[i:i + 8])
        body = data[i + 8:i + 8 + length]
        if chunk == b"IHDR":
            width, height, depth, kind, _, _, interlace = struct.unpack(">IIBBBBB", body)
        elif chunk == b"PLTE":
            palette = [tuple(body[k:k + 3]) for k in range(0, len(body), 3)]
        elif chunk == b"IDAT":
            idat += body
        i += 12 + length
    if kind not in CHANNELS or (depth != 8 and kind != 3) or interlace != 0:
        raise AssertionError("%s: a PNG of a kind not read here: depth %d colour %d interlace %d" %
                             (path, depth, kind, interlace))
    channels = CHANNELS[kind]
    bits = depth * channels
    stride = (width * bits + 7) // 8
    raw = zlib.decompress(idat)
    step = max(1, bits // 8)  # the bytes of a pixel, which the filters look back by
    rows, previous = [], bytearray(stride)
    for y in range(height):
        line = raw[y * (stride + 1):(y + 1) * (stride + 1)]
        kind_of_filter, cur = line[0], bytearray(line[1:])
        for x in range(stride):
            a = cur[x - step] if x >= step else 0
            b = previous[x]
            c = previous[x - step] if x >= step else 0
            if kind_of_filter == 1:
                cur[x] = (cur[x] + a) & 255
            elif kind_of_filter == 2:
                cur[x] = (cur[x] + b) & 255
            elif kind_of_filter == 3:
                cur[x] = (cur[x] + (a + b) // 2) & 255
            elif kind_of_filter == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                cur[x] = (cur[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        previous = cur
        if kind == 3:
            if depth == 8:
                indexes = list(cur)
            else:
                per = 8 // depth
                indexes = [(cur[x // per] >> (8 - depth * (x % per + 1))) & ((1 << depth) - 1)
                           for x in range(width)]
            rows.append([palette[k] for k in indexes[:width]])
        else:
            rows.append([tuple(cur[x * channels:x * channels + 3]) for x in range(width)])
    return rows
