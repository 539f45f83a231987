#!/usr/bin/python3
"""wugview --html in a real browser: headless Chromium.

1. A page with a full block (CP437 0xDB) in each of the 16 foreground
   colours and a cell in each of the 8 backgrounds and their 8 bright forms,
   one colour a row, is drawn to a screenshot, and the pixel at the middle
   of each row's cells is checked against the palette.
2. Rows of blocks in the colours the BBS's other rules give (saved
   attributes, the rainbow, Ctrl-A Z and the like) are drawn, and the
   colours along each row are read back in order; the glyphs of control
   bytes and codes are read back from the page's text.
3. The @-code rules of at_code_cases.py: each case's display file, made a
   page, is read back as the browser's text, and the sysop's text and the
   @IFSEC@ branches as spans of their classes.
4. Pages made from hostile WUGs (a script, an image whose onerror runs code,
   an end tag of the <pre>, an entity) are loaded and their DOM, after the
   scripts would have run, is read back: it must hold that text, and no
   element made from it.

Usage: browser_test.py WUGVIEW
"""

import html.parser
import os
import shutil
import subprocess
import sys
import tempfile

from at_code_cases import AT_CASES, MARKED, MARKS
from png_pixels import read_png

SKIP = 77

PALETTE = ["000000", "AA0000", "00AA00", "AA5500", "0000AA", "AA00AA", "00AAAA", "AAAAAA",
           "555555", "FF5555", "55FF55", "FFFF55", "5555FF", "FF55FF", "55FFFF", "FFFFFF"]

# The page's own layout (wugview's style sheet): 8 px of padding, rows of
# 18 px, cells about 10 px wide at 16 px. Each test row holds 8 cells, so a
# point 32 px into the text is inside the row's cells for any monospace font
# between 5 and 16 px a cell.
PADDING = 8
ROW_HEIGHT = 18
SAMPLE_X = PADDING + 32


def chromium():
    for name in ("chromium", "chromium-browser"):
        path = shutil.which(name)
        if path:
            return path
    return None


def run_browser(work, *args):
    profile = tempfile.mkdtemp(dir=work)
    argv = [chromium(), "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
            "--disable-background-networking", "--disable-component-update", "--disable-sync",
            "--user-data-dir=" + profile, "--hide-scrollbars", "--force-device-scale-factor=1"]
    if os.geteuid() == 0:
        argv.append("--no-sandbox")  # Chromium's sandbox refuses to run as root
    return subprocess.run(argv + list(args), capture_output=True, timeout=120, stdin=subprocess.DEVNULL)


def browser(work, *args):
    result = run_browser(work, *args)
    if result.returncode != 0:
        raise AssertionError("chromium failed: %s" % result.stderr.decode(errors="replace")[-2000:])
    return result.stdout


def cannot_start(work):
    """Why chromium cannot run here, or None. Without a sandbox it can use
    (no chromium-sandbox, no user namespaces for this user) it refuses to
    start, and the pages it would show are a caller's files: it is not run
    without one, and the test is skipped."""
    result = run_browser(work, "--dump-dom", "about:blank")
    if result.returncode == 0:
        return None
    if b"No usable sandbox" in result.stderr:
        return ("chromium has no usable sandbox for this user (Debian: apt-get install chromium-sandbox, "
                "or allow unprivileged user namespaces)")
    return None


def colour_test(wugview, work):
    # Row r: 8 cells of one colour. The black block sits on light grey, so
    # a block that is not drawn shows as grey rather than as the page.
    lines, expected = [], []
    for i in range(16):
        colour = b"\x01" + b"krgybmcw"[i % 8:i % 8 + 1]
        lines.append(b"\x01n" + (b"\x017" if i == 0 else b"") + (b"\x01h" if i >= 8 else b"") + colour + b"\xdb" * 8)
        expected.append(("foreground %d" % i, PALETTE[i]))
    for i in range(16):
        lines.append(b"\x01n" + (b"\x01e" if i >= 8 else b"") + b"\x01" + str(i % 8).encode() + b" " * 8)
        expected.append(("background %d" % i, PALETTE[i]))
    source = os.path.join(work, "colours.msg")
    with open(source, "wb") as f:
        f.write(b"\r\n".join(lines) + b"\r\n")
    page = os.path.join(work, "colours.html")
    with open(page, "wb") as f:
        # The bright backgrounds are a caller's with iCE colour.
        subprocess.run([wugview, "--html", "--ice", source], stdout=f, check=True, timeout=60)
    shot = os.path.join(work, "colours.png")
    browser(work, "--screenshot=" + shot, "--window-size=800,%d" % (2 * PADDING + ROW_HEIGHT * (len(lines) + 2)),
            "file://" + page)
    pixels = read_png(shot)
    failures = 0
    for row, (name, want) in enumerate(expected):
        y = PADDING + row * ROW_HEIGHT + ROW_HEIGHT // 2
        got = "%02X%02X%02X" % pixels[y][SAMPLE_X]
        if got != want:
            print("FAIL: %s at (%d, %d) is #%s, not #%s" % (name, SAMPLE_X, y, got, want))
            failures += 1
    # Around the cells is the page's black.
    corner = "%02X%02X%02X" % pixels[-2][-2]
    if corner != "000000":
        print("FAIL: the page is #%s, not black" % corner)
        failures += 1
    return len(expected) + 1, failures


# Rows drawn in full blocks whose colours the BBS's own rules give, left to
# right: saved attributes, the normals, the blink-font, user and mnemonic
# colours, BS, the rainbow, and Ctrl-A Z, after which nothing is drawn.
B = b"\xdb"
RAINBOW = ["FFFFFF", "AAAAAA", "55FFFF", "00AAAA", "FF55FF", "AA00AA", "5555FF", "0000AA", "FFFF55", "AA5500",
           "55FF55", "00AA00", "FF5555", "AA0000", "555555"]
RULE_ROWS = [
    ("+ and -", b"\x01c\x01+\x01h" + B * 2 + b"\x01-" + B * 2, ["55FFFF", "00AAAA"]),
    ("- with nothing saved after high", b"\x01h\x01r" + B * 2 + b"\x01-" + B * 2, ["FF5555", "AAAAAA"]),
    ("- with nothing saved keeps red", b"\x01r" + B * 2 + b"\x01-" + B * 2, ["AA0000"]),
    ("_ keeps high intensity", b"\x01h\x01r" + B * 2 + b"\x01_" + B * 2, ["FF5555"]),
    ("f and F", b"\x01r" + B * 2 + b"\x01f" + B * 2 + b"\x01F" + B * 2, ["AA0000", "FF5555"]),
    ("U u V v", b"\x01U" + B * 2 + b"\x01u" + B * 2 + b"\x01V" + B * 2 + b"\x01v" + B * 2,
     ["55FF55", "00AA00", "FFFFFF", "00AA00"]),
    ("BS goes back a cell", b"\x01r" + B * 3 + b"\x08\x01g" + B, ["AA0000", "00AA00"]),
    ("X: the rainbow starts over", b"\x01X" + B * 16, RAINBOW + ["FFFFFF"]),
    ("x: the rainbow stays on its last", b"\x01x" + B * 17, RAINBOW),
    ("Ctrl-A Z ends the text", B * 2 + b"\x01Z\x01r" + B * 2 + b"\r\n\x01g" + B * 2, ["AAAAAA"]),
]


def colour_runs(row):
    """The colours along a row of pixels, left to right, each as often as it
    starts again: runs under 3 pixels (the edges of glyphs) and the page's
    black left out."""
    runs = []
    x = 0
    while x < len(row):
        end = x
        while end < len(row) and row[end] == row[x]:
            end += 1
        colour = "%02X%02X%02X" % row[x]
        if end - x >= 3 and colour != "000000" and (not runs or runs[-1] != colour):
            runs.append(colour)
        x = end
    return runs


def rules_test(wugview, work):
    source = os.path.join(work, "rules.msg")
    with open(source, "wb") as f:
        f.write(b"\r\n".join(b"\x01n" + data for _, data, _ in RULE_ROWS) + b"\r\n")
    page = os.path.join(work, "rules.html")
    with open(page, "wb") as f:
        subprocess.run([wugview, "--html", source], stdout=f, check=True, timeout=60)
    shot = os.path.join(work, "rules.png")
    browser(work, "--screenshot=" + shot,
            "--window-size=800,%d" % (2 * PADDING + ROW_HEIGHT * (len(RULE_ROWS) + 2)), "file://" + page)
    pixels = read_png(shot)
    failures = 0
    for row, (name, _, want) in enumerate(RULE_ROWS):
        got = colour_runs(pixels[PADDING + row * ROW_HEIGHT + ROW_HEIGHT // 2])
        if got != want:
            print("FAIL: %s: the row's colours are %s, not %s" % (name, got, want))
            failures += 1
    # Nothing after the Ctrl-A Z: the row below it is the page's black.
    below = colour_runs(pixels[PADDING + len(RULE_ROWS) * ROW_HEIGHT + ROW_HEIGHT // 2])
    if below:
        print("FAIL: after Ctrl-A Z the page shows %s" % below)
        failures += 1
    return len(RULE_ROWS) + 1, failures


def glyph_test(wugview, work):
    """The glyphs the BBS shows for Ctrl-A A and z, for raw control bytes and
    DEL, the time and date and what it says of a file it cannot show in
    place, in the browser's own text of the page."""
    source = os.path.join(work, "glyphs.msg")
    with open(source, "wb") as f:
        f.write(b"\x01A\x01z\x02\x12\x1c\x7f|\x01T|\x01D|\x01\"menu.asc\r\n\x01")
    page = os.path.join(work, "glyphs.html")
    with open(page, "wb") as f:
        subprocess.run([wugview, "--html", "--sample", "TIME=03:10 pm", "--sample", "DATE=01/03/27", source],
                       stdout=f, check=True, timeout=60)
    parsed = Elements()
    parsed.feed(browser(work, "--dump-dom", "file://" + page).decode())
    # A file not found is told of as the BBS tells its sysop, with the path it tried.
    want = ("\u263a\u2192\u263b\u2195\u221f\u2302|03:10 pm|01/03/27|\nFile not found.\n%s\n\n\u263a\n"
            % os.path.join(work, "menu.asc"))
    if parsed.pre_texts != [want]:
        print("FAIL: the glyphs are %r, not %r" % (parsed.pre_texts, want))
        return 1, 1
    return 1, 0


class Elements(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.tags, self.pre_texts, self.in_pre, self.title = [], [], False, ""
        self.in_title = False

    def handle_starttag(self, tag, attrs):
        self.tags.append((tag, dict(attrs)))
        if tag == "pre":
            self.in_pre = True
            self.pre_texts.append("")
        self.in_title = tag == "title"

    def handle_endtag(self, tag):
        if tag == "pre":
            self.in_pre = False
        self.in_title = False

    def handle_data(self, data):
        if self.in_pre:
            self.pre_texts[-1] += data
        if self.in_title:
            self.title += data


class Marked(html.parser.HTMLParser):
    """The text of each <pre>, and each piece of text with the classes of
    the spans it is in."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.pre_texts, self.pieces, self.classes, self.in_pre = [], [], [], False

    def handle_starttag(self, tag, attrs):
        if tag == "pre":
            self.in_pre = True
            self.pre_texts.append("")
            self.pieces.append([])
        elif tag == "span":
            self.classes.append(set((dict(attrs).get("class") or "").split()))

    def handle_endtag(self, tag):
        if tag == "pre":
            self.in_pre = False
        elif tag == "span" and self.classes:
            self.classes.pop()

    def handle_data(self, data):
        if self.in_pre:
            self.pre_texts[-1] += data
            self.pieces[-1].append((data, set().union(*self.classes) if self.classes else set()))


def at_code_test(wugview, work):
    """Each case of the @-code rules as a page: one page for the cases that
    share their options, a <pre> for each case."""
    failures = 0
    groups = {}
    for number, case in enumerate(AT_CASES):
        groups.setdefault(tuple(case[3]), []).append((number, case))
    for options, cases in groups.items():
        folder = tempfile.mkdtemp(dir=work)
        names = []
        for number, (name, data, rows, args, files) in cases:
            for relative, content in files.items():
                os.makedirs(os.path.dirname(os.path.join(folder, relative)), exist_ok=True)
                with open(os.path.join(folder, relative), "wb") as f:
                    f.write(content)
            names.append("case%d.msg" % number)
            with open(os.path.join(folder, names[-1]), "wb") as f:
                f.write(data)
        page = os.path.join(folder, "cases.html")
        with open(page, "wb") as f:
            subprocess.run([wugview, "--html"] + list(options) + names, stdout=f, check=True, timeout=60,
                           cwd=folder)
        parsed = Marked()
        parsed.feed(browser(work, "--dump-dom", "file://" + page).decode())
        if len(parsed.pre_texts) != len(cases):
            print("FAIL: %d <pre> elements for %d cases %s" % (len(parsed.pre_texts), len(cases), options))
            failures += len(cases)
            continue
        for (number, (name, data, rows, args, files)), text, pieces in zip(cases, parsed.pre_texts,
                                                                            parsed.pieces):
            want = "".join("".join(piece for piece, _ in row) + "\n" for row in rows)
            if text != want:
                print("FAIL: %s: the page shows %r, not %r" % (name, text, want))
                failures += 1
            if name == MARKED:
                for piece, mark in MARKS:
                    found = [classes for data_, classes in pieces if data_ == piece]
                    if found != [{mark}]:
                        print("FAIL: %s: %r is in spans of %s, not of %r" % (name, piece, found, mark))
                        failures += 1
    return len(AT_CASES), failures


HOSTILE = [
    "<script>document.title='pwned';document.body.append('ran')</script>",
    "<img src=x onerror=\"document.title='pwned'\">",
    "</pre><script>document.title='pwned'</script><pre>",
    "&amp; &lt;b&gt; &#60;i&#62; \"quoted\" 'single'",
    "<svg onload=document.title='pwned'><style>*{color:red}</style>",
]


def dom_test(wugview, work):
    failures = 0
    assert all(len(wug) < 80 for wug in HOSTILE), "each WUG must fit one line"
    datafile = os.path.join(work, "hostile.dat")
    with open(datafile, "wb") as f:
        f.write(b"%d\r\n" % len(HOSTILE) + b"".join(w.encode() + b"\r\n" for w in HOSTILE))
    display = os.path.join(work, "hostile.msg")
    with open(display, "wb") as f:
        f.write(b"\x01h\x01b" + b"\r\n".join(w.encode() for w in HOSTILE) + b"\x01n\r\n")
    for name, args, pres in (("a hostile datafile", ["--entries", "1", datafile], 1),
                             ("a hostile display file, twice", [display, display], 2)):
        page = os.path.join(work, "hostile.html")
        with open(page, "wb") as f:
            subprocess.run([wugview, "--html"] + args, stdout=f, check=True, timeout=60)
        dom = browser(work, "--virtual-time-budget=3000", "--dump-dom", "file://" + page).decode()
        parsed = Elements()
        parsed.feed(dom)
        allowed = {"html", "head", "meta", "title", "style", "body", "pre", "span"}
        made = [tag for tag, _ in parsed.tags if tag not in allowed]
        if made:
            print("FAIL: %s: elements %s in the DOM" % (name, made))
            failures += 1
        handlers = [(tag, attrs) for tag, attrs in parsed.tags if any(a.startswith("on") for a in attrs)]
        if handlers:
            print("FAIL: %s: event handlers %s" % (name, handlers))
            failures += 1
        if len(parsed.pre_texts) != pres:
            print("FAIL: %s: %d <pre> elements, not %d" % (name, len(parsed.pre_texts), pres))
            failures += 1
        for text in parsed.pre_texts:
            for wug in HOSTILE:
                if wug not in text:
                    print("FAIL: %s: the text %r is not shown as it is in %r" % (name, wug, text))
                    failures += 1
        if parsed.title != "wugview":
            print("FAIL: %s: the title is %r: a script ran" % (name, parsed.title))
            failures += 1
    return 2, failures


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    if chromium() is None:
        print("SKIP: chromium is not installed (Debian: apt-get install chromium)")
        return SKIP
    wugview = os.path.abspath(sys.argv[1])
    checked = failures = 0
    with tempfile.TemporaryDirectory() as work:
        why = cannot_start(work)
        if why:
            print("SKIP: " + why)
            return SKIP
        for test in (colour_test, rules_test, glyph_test, at_code_test, dom_test):
            count, failed = test(wugview, work)
            checked += count
            failures += failed
    print("%d passed, %d failed" % (checked - failures, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
