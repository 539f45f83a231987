#!/usr/bin/python3
"""wugview on a real terminal.

tmux runs wugview in a pane of its own (a real pseudo-terminal, so the tty's
own line handling applies), and capture-pane -e reads the pane's cells back
with their attributes. Each cell's character, foreground, background,
intensity and blink are compared with what the Ctrl-A codes say: for a table
of code cases, for hostile files whose other escape sequences must not reach
the screen, and for the example display files vornwug makes.

Usage: terminal_test.py WUGVIEW VORNWUG EXAMPLES_DIR [--show]
--show prints the screen of the example display file.
"""

import os
import shlex
import shutil
import subprocess
import sys
import tempfile

from at_code_cases import AT_CASES

COLUMNS = 80
ROWS = 40
SKIP = 77


class Cell:
    """One cell as the terminal holds it. fg and bg are palette indexes
    0-15, or None for the terminal's own colour."""

    def __init__(self, char=" ", fg=None, bg=None, bold=False, blink=False, other=()):
        self.char, self.fg, self.bg = char, fg, bg
        self.bold, self.blink, self.other = bold, blink, frozenset(other)

    def __repr__(self):
        return "%r fg=%s bg=%s%s%s%s" % (self.char, self.fg, self.bg, " bold" if self.bold else "",
                                         " blink" if self.blink else "",
                                         " " + ",".join(sorted(self.other)) if self.other else "")


def read_capture(text):
    """The cells of capture-pane -e output: text with SGR sequences, which
    carry over from one line to the next as they would on a terminal."""
    state = {"fg": None, "bg": None, "bold": False, "blink": False, "other": set()}
    screen = []
    for line in text.split("\n"):
        row = []
        i = 0
        while i < len(line):
            if line[i] == "\x1b" and line[i + 1:i + 2] == "[":
                end = i + 2
                while end < len(line) and not ("\x40" <= line[end] <= "\x7e"):
                    end += 1
                if end >= len(line) or line[end] != "m":
                    raise AssertionError("unexpected sequence in the capture: %r" % line[i:end + 1])
                apply_sgr(state, line[i + 2:end])
                i = end + 1
                continue
            row.append(Cell(line[i], state["fg"], state["bg"], state["bold"], state["blink"], state["other"]))
            i += 1
        screen.append(row)
    return screen


def apply_sgr(state, params):
    values = [int(p) if p else 0 for p in params.split(";")] if params else [0]
    i = 0
    while i < len(values):
        p = values[i]
        if p == 0:
            state.update(fg=None, bg=None, bold=False, blink=False, other=set())
        elif p == 1:
            state["bold"] = True
        elif p == 5:
            state["blink"] = True
        elif p == 22:
            state["bold"] = False
        elif p == 25:
            state["blink"] = False
        elif 30 <= p <= 37:
            state["fg"] = p - 30
        elif 90 <= p <= 97:
            state["fg"] = p - 90 + 8
        elif p == 39:
            state["fg"] = None
        elif 40 <= p <= 47:
            state["bg"] = p - 40
        elif 100 <= p <= 107:
            state["bg"] = p - 100 + 8
        elif p == 49:
            state["bg"] = None
        elif p in (38, 48):
            # tmux writes colours it holds as 256-colour or RGB this way;
            # ours never are, so they stay visible as a difference.
            kind = values[i + 1] if i + 1 < len(values) else 0
            count = 2 if kind == 5 else 4 if kind == 2 else 1
            state["other"] = state["other"] | {"%d;%s" % (p, values[i + 1:i + 1 + count])}
            i += count
        else:
            state["other"] = state["other"] | {str(p)}
        i += 1


class Tmux:
    """A tmux server of our own, on its own socket, with no configuration."""

    def __init__(self, work):
        self.socket = "wugview-test-%d" % os.getpid()
        self.work = work
        self.count = 0
        self.path = None

    def tmux(self, *args, timeout=30):
        return subprocess.run(["tmux", "-L", self.socket, "-f", os.devnull] + list(args), check=True,
                              capture_output=True, text=True, timeout=timeout).stdout

    def screen(self, argv, before=""):
        """Runs argv in a new pane of COLUMNS x ROWS, after the shell
        command `before` if any, and returns its cells once it has ended."""
        self.count += 1
        name = "case%d" % self.count
        script = "%s%s; tmux -L %s wait-for -S %s; exec sleep 600" % (
            before + "; " if before else "", " ".join(shlex.quote(a) for a in argv), shlex.quote(self.socket),
            name)
        env = dict(os.environ, TERM="xterm-256color")
        if self.count == 1:
            # A session that outlives the cases: with the last session gone
            # the server exits, and a new one started meanwhile would find
            # it exiting ("server exited unexpectedly").
            subprocess.run(["tmux", "-L", self.socket, "-f", os.devnull, "new-session", "-d", "-s", "keep",
                            "-x", str(COLUMNS), "-y", str(ROWS), "sleep 3600"], check=True, env=env, timeout=30)
        subprocess.run(["tmux", "-L", self.socket, "-f", os.devnull, "new-session", "-d", "-s", name,
                        "-x", str(COLUMNS), "-y", str(ROWS), "-c", self.work, "sh", "-c", script],
                       check=True, env=env, timeout=30)
        if self.path is None:
            self.path = self.tmux("display-message", "-p", "-t", name, "#{socket_path}").strip()
        self.tmux("set-option", "-t", name, "status", "off")
        self.tmux("wait-for", name, timeout=60)
        capture = self.tmux("capture-pane", "-p", "-e", "-t", name)
        title = self.tmux("display-message", "-p", "-t", name, "#{pane_title}")
        self.tmux("kill-session", "-t", name)
        return read_capture(capture.rstrip("\n")), title.strip()

    def close(self):
        subprocess.run(["tmux", "-L", self.socket, "kill-server"], capture_output=True, timeout=30)
        # The server may leave its socket behind.
        if self.path and os.path.exists(self.path):
            os.remove(self.path)


# What a case expects: rows of segments, each a text and its attributes.
def seg(text, fg=7, bg=0, blink=False):
    return (text, (fg, bg, blink))


def gap(count):
    """Cells the text moved over without writing."""
    return (" " * count, "gap")


def plain(text):
    """Our own lines: the terminal's own colours."""
    return (text, "plain")


def expected_cells(row):
    cells = []
    for text, attributes in row:
        for char in text:
            cells.append((char, attributes))
    return cells


def is_blank(cell):
    # A cleared cell may keep the background of the clear (black).
    return cell.char == " " and not cell.blink and cell.bg in (None, 0) and not cell.other


def compare(name, screen, rows):
    problems = []
    for r in range(ROWS):
        got = screen[r] if r < len(screen) else []
        want = expected_cells(rows[r]) if r < len(rows) else []
        for c in range(max(len(got), len(want))):
            cell = got[c] if c < len(got) else Cell()
            if c >= len(want):
                if not is_blank(cell):
                    problems.append("row %d col %d: %r where nothing was written" % (r + 1, c + 1, cell))
                continue
            char, attributes = want[c]
            if attributes == "gap":
                ok = is_blank(cell)
            elif attributes == "plain":
                ok = (cell.char == char and cell.fg is None and cell.bg is None and not cell.bold and
                      not cell.blink and not cell.other)
            else:
                fg, bg, blink = attributes
                ok = (cell.char == char and cell.fg == fg and cell.bg == bg and cell.blink == blink and
                      not cell.bold and not cell.other)
            if not ok:
                problems.append("row %d col %d: %r, expected %r %s" % (r + 1, c + 1, cell, char, attributes))
    if problems:
        print("FAIL: %s\n  " % name + "\n  ".join(problems[:12]))
        print("  screen:\n" + render(screen))
    return not problems


def render(screen, rows=None):
    lines = ["".join(cell.char for cell in row).rstrip() for row in screen]
    while lines and not lines[-1]:
        lines.pop()
    return "\n".join("    |" + line for line in lines[:rows])


# The stock rainbow: bright white, white, bright cyan ... dark grey.
RAINBOW = [15, 7, 14, 6, 13, 5, 12, 4, 11, 3, 10, 2, 9, 1, 8]

HOSTILE = (b"A\x1b]0;evil title\x07\x1b]2;evil\x1b\\\x1b]52;c;ZXZpbA==\x07\x1b]8;;http://x/\x1b\\"
           b"\x1bP$q m\x1b\\\x1b_apc\x1b\\\x1b^pm\x1b\\"
           b"\x1b#8\x1b(0\x1b)0\x0e\x1b[?1049h\x1b[?5h\x1b[?25l\x1b[4h\x1b[1;3r\x1b[6n\x1b[c\x1b[21t"
           b"\x1b[7m\x1b[4m\x1b[8m\x1b[?1m\x1b[38:5:1m\x1b[1 q"
           b"B qx\x07\x1bc\x1b7\x1b8C\n")

CASES = [
    ("a colour keeps high intensity until n", b"\x01hH\x01rR\x01gG\x01kK\x01nN",
     [[seg("H", 15), seg("R", 9), seg("G", 10), seg("K", 8), seg("N")]]),
    ("n resets everything", b"\x01h\x01i\x01e\x014X\x01nY",
     [[seg("X", 15, 4, True), seg("Y")]]),
    ("n resets everything, to a caller with bright backgrounds", b"\x01h\x01i\x01e\x014X\x01nY",
     [[seg("X", 15, 12), seg("Y")]], ["--ice"]),
    ("every foreground colour", b"\x01kk\x01rr\x01gg\x01yy\x01bb\x01mm\x01cc\x01ww"
     b"\x01h\x01kK\x01rR\x01gG\x01yY\x01bB\x01mM\x01cC\x01wW",
     [[seg(ch, i) for i, ch in enumerate("krgybmcwKRGYBMCW")]]),
    ("every background colour, normal and bright",
     b"".join(b"\x01%d%d" % (i, i) for i in range(8)) + b"\x01e" +
     b"".join(b"\x01%d%d" % (i, i) for i in range(8)),
     [[seg(str(i % 8), 7, i) for i in range(16)]], ["--ice"]),
    ("no bright backgrounds to a caller without them",
     b"".join(b"\x01%d%d" % (i, i) for i in range(8)) + b"\x01e" +
     b"".join(b"\x01%d%d" % (i, i) for i in range(8)),
     [[seg(str(i % 8), 7, i % 8) for i in range(16)]]),
    ("a background keeps the foreground; a new foreground loses the bright background, as the BBS sends it",
     b"\x01y\x01e\x013X\x01cY", [[seg("X", 3, 11), seg("Y", 6, 3)]], ["--ice"]),
    ("blink stays through colour changes", b"\x01i\x01rX\x01hY",
     [[seg("X", 1, 0, True), seg("Y", 9, 0, True)]]),
    ("clear screen", b"gone\nalso gone\x01lA\r\nB", [[seg("A")], [seg("B")]]),
    ("home", b"ABC\nDEF\x01'X", [[seg("X"), seg("BC")], [seg("DEF")]]),
    ("clear to end of line", b"ABCDEF\x01[\x01\x81\x01>", [[seg("AB")]]),
    ("clear to end of screen", b"AB\nCD\nEF\x01'\x01]\x01\x80\x01j", [[seg("AB")], [seg("C")]]),
    ("cursor left", b"AB\x01<X", [[seg("AX")]]),
    ("carriage return and line feed codes", b"ABC\x01[X\x01]Y", [[seg("XBC")], [gap(1), seg("Y")]]),
    ("new line unless at column 1", b"A\x01/\x01/B\r\n\x01/C", [[seg("A")], [seg("B")], [seg("C")]]),
    ("cursor right by byte - 127", b"A\x01\x83B", [[seg("A"), gap(4), seg("B")]]),
    ("lone CR, and TAB as spaces that write over the line", b"ABC\rX\tY", [[seg("X       Y")]]),
    ("CP437 glyphs", b"\xc9\xcd\xbb\xb0\xb1\xb2\xdb\xdc\xdf\x82\x9c\xe1\xfe",
     [[seg("╔═╗░▒▓█▄▀é£ß■")]]),
    ("CR LF, and Ctrl-Z ends the text", b"A\r\nB\x1aC\r\n", [[seg("A")], [seg("B")]]),
    ("text wraps after 80 columns", b"x" * 81, [[seg("x" * 80)], [seg("x")]]),
    ("after 80 columns a line is new", b"x" * 80 + b"\x01/y", [[seg("x" * 80)], [seg("y")]]),
    ("raw ANSI colours as the BBS shows them", b"\x1b[1;30mD\x1b[0;44mB\x1b[5;31mR",
     [[seg("D", 8), seg("B", 7, 4), seg("R", 1, 4, True)]]),
    ("raw cursor moves", b"\x1b[3;5HA\x1b[1;1HB", [[seg("B")], [], [gap(4), seg("A")]]),
    # The rest of the BBS's rules.
    ("+ saves and - brings back", b"\x01c\x01+\x01hA\x01-B", [[seg("A", 14), seg("B", 6)]]),
    ("- with nothing saved", b"\x01rR\x01-r\x01hH\x01-N", [[seg("Rr", 1), seg("H", 9), seg("N")]]),
    ("_ keeps high, not a background", b"\x01h\x01rH\x01_h\x014\x01_N", [[seg("Hh", 9), seg("N")]]),
    ("f is nothing and F high", b"\x01rr\x01ff\x01FF", [[seg("rf", 1), seg("F", 9)]]),
    ("U u V v", b"\x01UU\x01uu\x01VV\x01vv", [[seg("U", 10), seg("u", 2), seg("V", 15), seg("v", 2)]]),
    ("X: the rainbow starts over", b"\x01XABCDEFGHIJKLMNOP",
     [[seg(ch, fg) for ch, fg in zip("ABCDEFGHIJKLMNOP", RAINBOW + [15])]]),
    ("x: the rainbow stays on its last", b"\x01xABCDEFGHIJKLMNOPQ",
     [[seg(ch, fg) for ch, fg in zip("ABCDEFGHIJKLMNOPQ", RAINBOW + [8, 8])]]),
    ("a colour ends the rainbow", b"\x01XAB\x01hCD", [[seg("A", 15), seg("B", 7), seg("CD", 15)]]),
    ("? leaves one blank line", b"A\x01?B\r\n\r\n\x01?C", [[seg("A")], [], [seg("B")], [], [seg("C")]]),
    ("` homes before a control byte; before a printable byte, and ~, a hot spot", b"ABC\x01`\rX\x01`y\x01~z",
     [[seg("Xyz")]]),
    ("Ctrl-A Z ends the text", b"A\x01ZB\r\nC", [[seg("A")]]),
    ("z, A and control bytes show glyphs", b"\x01z\x01A\x02\x12\x1c\x7f", [[seg("\u2192\u263a\u263b\u2195\u221f\u2302")]]),
    ("T and D: the time and date, 8 columns each", b"\x01T \x01D", [[seg("03:10 pm 01/03/27")]],
     ["--sample", "TIME=03:10 pm", "--sample", "DATE=01/03/27"]),
    ("toggles, pauses and delays show the text", b"A\x01!B\x01\x02C\x01)D\x01PE\x01,F", [[seg("ABCDEF")]]),
    ("a file shown in place that is not there", b"A\x01\"menu.asc\r\nB",
     # The path tried, for the sysop, as the BBS shows it, then the line end after the name.
     lambda work: [[seg("A")], [seg("File not found.")], [seg(os.path.join(work, "menu.asc"))], [], [seg("B")]]),
    ("unknown codes vanish, ESC and all", b"A\x01=\x01\x1b[31mB", [[seg("A[31mB")]]),
    ("BS goes back, FF clears", b"gone\x0cAB\x08C", [[seg("AC")]]),
    ("a Ctrl-A as the very last byte", b"A\x01", [[seg("A\u263a")]]),
    # SO (0x0E) is no escape but a byte the BBS shows as its glyph.
    ("nothing else reaches the terminal", HOSTILE, [[seg("A\u266bB qxC")]]),
]


def oracle(display):
    """What the Ctrl-A codes of vornwug's display files say, cell by cell:
    the codes those files hold are the colours, h, n and l. Any other byte
    after Ctrl-A, or any other control byte, fails the test rather than be
    guessed at."""
    text = display.split(b"\x1a")[0].replace(b"\r\n", b"\n")
    colours = {c: i for i, c in enumerate(b"krgybmcw")}
    fg, high = 7, False
    rows = [[]]
    i = 0
    while i < len(text):
        byte = text[i]
        if byte == 1:
            code = text[i + 1]
            if code in colours:
                fg = colours[code]
            elif code == ord("h"):
                high = True
            elif code == ord("n"):
                fg, high = 7, False
            elif code == ord("l"):
                rows = [[]]
            else:
                raise AssertionError("the oracle does not know Ctrl-A %r" % chr(code))
            i += 2
            continue
        if byte == 10:
            rows.append([])
        elif 0x20 <= byte < 0x7f:
            rows[-1].append(seg(chr(byte), fg + (8 if high else 0)))
        else:
            raise AssertionError("the oracle does not know byte %d" % byte)
        i += 1
    return rows


def main():
    if len(sys.argv) < 4:
        print(__doc__)
        return 2
    if shutil.which("tmux") is None:
        print("SKIP: tmux is not installed (Debian: apt-get install tmux)")
        return SKIP
    wugview, vornwug, examples = (os.path.abspath(a) for a in sys.argv[1:4])
    show = "--show" in sys.argv[4:]
    failures = 0
    checked = 0
    with tempfile.TemporaryDirectory() as work:
        tmux = Tmux(work)
        try:
            for name, data, rows, *args in CASES:
                path = os.path.join(work, "case.msg")
                with open(path, "wb") as f:
                    f.write(data)
                screen, title = tmux.screen([wugview] + (args[0] if args else []) + [path])
                checked += 1
                if not compare(name, screen, rows(work) if callable(rows) else rows):
                    failures += 1
                if "evil" in title:
                    print("FAIL: %s: the pane's title became %r" % (name, title))
                    failures += 1

            # The @-code rules, each in a folder of its own with the files
            # it shows.
            for number, (name, data, rows, args, files) in enumerate(AT_CASES):
                folder = os.path.join(work, "at%d" % number)
                os.makedirs(folder)
                for relative, content in files.items():
                    os.makedirs(os.path.dirname(os.path.join(folder, relative)), exist_ok=True)
                    with open(os.path.join(folder, relative), "wb") as f:
                        f.write(content)
                with open(os.path.join(folder, "case.msg"), "wb") as f:
                    f.write(data)
                screen, _ = tmux.screen([wugview] + args + ["case.msg"], before="cd " + shlex.quote(folder))
                checked += 1
                failures += not compare(name, screen, rows)

            # With the tty's LF-to-CR-LF translation off, lines still start
            # at column 1, since wugview writes CR LF itself.
            path = os.path.join(work, "lines.msg")
            with open(path, "wb") as f:
                f.write(b"ABC\nDE\x01]F\nG")
            screen, _ = tmux.screen([wugview, path], before="stty -onlcr")
            checked += 1
            rows = [[seg("ABC")], [seg("DE")], [gap(2), seg("F")], [seg("G")]]
            failures += not compare("no newline translation", screen, rows)

            # --no-clear: files one after another, each clear a line of dashes.
            with open(os.path.join(work, "a.msg"), "wb") as f:
                f.write(b"\x01l\x01cA\r\n")
            with open(os.path.join(work, "b.msg"), "wb") as f:
                f.write(b"\x01l\x01hB")
            screen, _ = tmux.screen([wugview, "--no-clear", "a.msg", "b.msg"])
            checked += 1
            rows = [[plain("-" * 80)], [seg("A", 6)], [plain("-" * 80)], [seg("B", 15)]]
            failures += not compare("--no-clear", screen, rows)

            # The example display files, as vornwug writes them.
            for f in os.listdir(examples):
                shutil.copy(os.path.join(examples, f), work)
            for number, layout in (("1", "2"), ("2", "1")):
                display = "news%s.msg" % number
                subprocess.run([vornwug, display, layout, number], cwd=work, check=True, timeout=60)
                with open(os.path.join(work, display), "rb") as f:
                    rows = oracle(f.read())
                screen, _ = tmux.screen([wugview, display])
                checked += 1
                failures += not compare("example " + display, screen, rows)
                if show:
                    print("%s through wugview (%d rows):\n%s" % (display, len(rows), render(screen)))

            # Every WUG of the multi-line example in the entry colour.
            with open(os.path.join(work, "wug1.dat"), "rb") as f:
                lines = f.read().replace(b"\r\n", b"\n").split(b"\n")
            if lines[-1] == b"":
                lines.pop()  # what follows the last line end
            wugs, current = [], None
            for line in lines[1:]:
                if line[:1] in (b";", b"*"):
                    current = []
                    wugs.append(current)
                elif current is not None:
                    current.append(line)
            if wugs and not wugs[-1]:
                wugs.pop()
            rows = []
            for k, wug in enumerate(wugs, 1):
                rows.append([plain("wug1.dat: WUG %d of %d" % (k, len(wugs)))])
                rows.extend([seg(line.decode("ascii"), 12)] if line else [] for line in wug)
            screen, _ = tmux.screen([wugview, "--entries", "2", "wug1.dat"])
            checked += 1
            failures += not compare("--entries 2 wug1.dat", screen, rows)
        finally:
            tmux.close()
    print("%d passed, %d failed" % (checked - failures, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
