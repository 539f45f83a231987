#!/usr/bin/python3
"""wugview --ans through a real art viewer, against the real terminal.

Each case is shown twice: by wugview in a tmux pane (as terminal_test.py
does), and by wugview --ans, which ansilove renders to a PNG in its 8x16
VGA font with iCE colours. Every cell of the picture must be the terminal's
cell: its background colour, and, where the terminal shows a character
other than a space, that character's foreground colour in ink; a blank
cell no ink at all. So the art file has each character where the screen
has it, in the screen's colours.

Usage: ans_test.py WUGVIEW
"""

import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from terminal_test import ROWS, Tmux  # noqa: E402

SKIP = 77
CELL_WIDTH, CELL_HEIGHT = 8, 16

PALETTE = [
    (0x00, 0x00, 0x00), (0xAA, 0x00, 0x00), (0x00, 0xAA, 0x00), (0xAA, 0x55, 0x00),
    (0x00, 0x00, 0xAA), (0xAA, 0x00, 0xAA), (0x00, 0xAA, 0xAA), (0xAA, 0xAA, 0xAA),
    (0x55, 0x55, 0x55), (0xFF, 0x55, 0x55), (0x55, 0xFF, 0x55), (0xFF, 0xFF, 0x55),
    (0x55, 0x55, 0xFF), (0xFF, 0x55, 0xFF), (0x55, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF),
]

CASES = [
    ("colours and high intensity", b"\x01rR\x01hH\x01gG\x01n \x01bB\x01kK\x01hk\r\n"),
    ("backgrounds, normal and bright", b"".join(b"\x01%d\x01k%d" % (i, i) for i in range(8)) + b"\x01e" +
     b"".join(b"\x01%d\x01w%d" % (i, i) for i in range(8)) + b"\x01n\r\n"),
    ("+ and -", b"\x01c\x01+\x01h\x014saved\x01-back\x01-plain\r\n"),
    ("the rainbow", b"\x01XRAINBOW RAINBOW!\x01n\r\n\x01xlast colour stays\r\n"),
    ("glyph bytes and CP437", b"\x12\x1c\x02\x7f \xc9\xcd\xbb\xdb\xb0\xb1\xb2 \x01A\x01z\r\n"),
    ("cursor right, TAB and a clear line", b"A\x01\x84B\tC\r\n\r\nD\r\n"),
    ("a row of all 80 columns wraps by itself", b"\x01r" + b"x" * 80 + b"\x01gy\r\nz"),
    ("home and overwrites: the final screen", b"first\r\nsecond\x01'F\x01]\x01]\x01[thi\r\n"),
    ("Ctrl-A Z ends the text", b"\x01hshown\x01Z\x01rnever\r\nnever\r\n"),
]


def read_png(path):
    """The pixels of a PNG of 8-bit samples (palette, RGB or RGBA) as rows
    of RGB tuples."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise AssertionError("%s is no PNG" % path)
    i, idat, palette = 8, b"", []
    width = height = depth = kind = 0
    while i < len(data):
        length, chunk = struct.unpack(">I4s", data[i:i + 8])
        body = data[i + 8:i + 8 + length]
        if chunk == b"IHDR":
            width, height, depth, kind = struct.unpack(">IIBB", body[:10])
        elif chunk == b"PLTE":
            palette = [tuple(body[k:k + 3]) for k in range(0, len(body), 3)]
        elif chunk == b"IDAT":
            idat += body
        i += 12 + length
    channels = {2: 3, 3: 1, 6: 4}[kind]
    bits = depth * channels
    stride = (width * bits + 7) // 8
    raw = zlib.decompress(idat)
    step = max(1, bits // 8)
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


def cell_colours(picture, row, column):
    colours = set()
    for y in range(row * CELL_HEIGHT, (row + 1) * CELL_HEIGHT):
        if y >= len(picture):
            return {PALETTE[0]}  # below the picture: nothing drawn
        for x in range(column * CELL_WIDTH, (column + 1) * CELL_WIDTH):
            colours.add(picture[y][x])
    return colours


def compare(name, screen, picture):
    problems = []
    for r in range(ROWS):
        for c in range(80):
            cell = screen[r][c] if r < len(screen) and c < len(screen[r]) else None
            char = cell.char if cell else " "
            fg = cell.fg if cell and cell.fg is not None else 7
            bg = cell.bg if cell and cell.bg is not None else 0
            got = cell_colours(picture, r, c)
            if char == " ":
                ok = got == {PALETTE[bg]}
                want = "blank on %d" % bg
            else:
                ok = PALETTE[fg] in got and got <= {PALETTE[fg], PALETTE[bg]}
                want = "%r in %d on %d" % (char, fg, bg)
            if not ok:
                problems.append("row %d col %d: the art shows %s, the terminal %s" %
                                (r + 1, c + 1, sorted(got), want))
    if problems:
        print("FAIL: %s\n  " % name + "\n  ".join(problems[:12]))
    return not problems


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    for tool, package in (("ansilove", "ansilove"), ("tmux", "tmux")):
        if shutil.which(tool) is None:
            print("SKIP: %s is not installed (Debian: apt-get install %s)" % (tool, package))
            return SKIP
    wugview = os.path.abspath(sys.argv[1])
    failures = 0
    with tempfile.TemporaryDirectory() as work:
        tmux = Tmux(work)
        try:
            for name, data in CASES:
                path = os.path.join(work, "case.msg")
                with open(path, "wb") as f:
                    f.write(data)
                screen, _ = tmux.screen([wugview, path])
                art = os.path.join(work, "case.ans")
                with open(art, "wb") as f:
                    subprocess.run([wugview, "--ans", path], stdout=f, check=True, timeout=60)
                with open(art, "rb") as f:
                    bytes_written = f.read()
                # Colours only: no cursor moves or erases.
                if b"\x1b" in re.sub(rb"\x1b\[[0-9;]*m", b"", bytes_written):
                    print("FAIL: %s: an escape sequence other than SGR" % name)
                    failures += 1
                png = os.path.join(work, "case.png")
                subprocess.run(["ansilove", "-q", "-i", "-o", png, art], check=True, capture_output=True,
                               timeout=60)
                failures += not compare(name, screen, read_png(png))
        finally:
            tmux.close()
    print("%d passed, %d failed" % (len(CASES) - failures, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
