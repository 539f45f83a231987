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
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from png_pixels import read_png  # noqa: E402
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
