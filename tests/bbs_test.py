#!/usr/bin/python3
"""wugview against the real BBS, cell by cell.

The BBS's own terminal server (its folder's `show` script) shows each case of
bbs_cases.py to a scripted 80x24 ANSI CP437 caller and gives back the bytes
it sent; wugview shows the same file. Both are drawn in 80x24 tmux panes,
from a cleared screen with the cursor at row 1 column 1, and the panes'
cells, scrollback included, are compared: the character, the foreground
(bold with 30-37 as the bright colours, as the caller's terminal shows
them), the background and blink. Once as a caller without iCE colour and
once with it (show --ice, wugview --ice), where the BBS's blink is the
bright background.

Usage: bbs_test.py WUGVIEW VORNWUG EXAMPLES_DIR BBS_DIR [--only TEXT] [--setting plain|ice] [--jobs N] [--all]
--only runs the cases whose name or group holds TEXT; --all shows every
row that differs. Exit status 0 when
every screen is the same, 1 when one differs, 77 (SKIP) when the BBS, its
runtime libraries or tmux are missing.
"""

import concurrent.futures
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import threading

import bbs_at_code_values
import bbs_cases
from terminal_test import read_capture

COLUMNS = 80
ROWS = 24
SKIP = 77

# The caller's terminal is an ANSI terminal in code page 437: it acts on
# BEL, BS, TAB, LF, CR and ESC, and shows every other byte the BBS sends as
# its glyph, the control bytes' glyphs too (the BBS sends a file's 0x02 as
# 0x02, and Ctrl-A A as 0x01). A zero byte shows nothing.
TERMINAL_CONTROLS = {0x07, 0x08, 0x09, 0x0A, 0x0D, 0x1B}
CONTROL_GLYPHS = ("\u263a\u263b\u2665\u2666\u2663\u2660\u2022\u25d8\u25cb\u25d9\u2642\u2640\u266a\u266b\u263c"
                  "\u25ba\u25c4\u2195\u203c\u00b6\u00a7\u25ac\u21a8\u2191\u2193\u2192\u2190\u221f\u2194\u25b2\u25bc")

# What the BBS has sent before a file starts: the screen cleared, the
# normal attribute set.
BBS_START = "\x1b[0;37;40m"

SETTINGS = ("plain", "ice")
# The differing rows a case shows, without --all.
ROWS_SHOWN = 6
# Files of one setting are shown in this many calls of show side by side.
CALLS_PER_SETTING = 4
# Cases that wait: the caller answers after a second of silence, and a
# hang-up ends the call, so the next file needs a new one.
SLOW = re.compile(rb"\x01[.P]|@(PAUSE|MORE|ENTER|GETKEY|CONTINUE|WAIT:|DELAY:|HANGUP|LOGOFF|WHO|EXEC|AUTOMORE)")


def terminal_text(data):
    """The BBS's bytes as the caller's terminal takes them, in UTF-8 for tmux.
    That terminal homes the cursor on ESC [2J, as ANSI terminals of PCs
    do, where tmux leaves it: a home is added after it."""
    data = data.replace(b"\x1b[2J", b"\x1b[2J\x1b[H")
    out = []
    for byte in data:
        if byte == 0:
            continue
        if byte in TERMINAL_CONTROLS:
            out.append(chr(byte))
        elif byte < 0x20:
            out.append(CONTROL_GLYPHS[byte - 1])
        elif byte == 0x7F:
            out.append("\u2302")
        else:
            out.append(bytes([byte]).decode("cp437"))
    return "".join(out)


def visible(text):
    """Text from outside, its control characters shown visibly."""
    return "".join(c if c >= " " and c != "\x7f" else "\\x%02x" % ord(c) for c in text)


class Skip(Exception):
    pass


def run_show(show, files, out, ice, text_dir):
    """The BBS's bytes for each file, in order."""
    argv = [show, "--text-dir", text_dir, "-o", out]
    if ice:
        argv.append("--ice")
    result = subprocess.run(argv + files, capture_output=True, text=True, timeout=300)
    if result.returncode == 1 and ("cannot run the BBS server" in result.stderr or "is missing" in result.stderr):
        raise Skip(" ".join(result.stderr.split()))
    # A file can leave the BBS waiting at the start of the next one (a
    # pause prompt before it): the files from that one on get a call of
    # their own.
    stuck = re.search(r"the BBS did not show (.*?); last bytes", result.stderr)
    if result.returncode == 1 and stuck and stuck.group(1) in files[1:]:
        at = files.index(stuck.group(1))
        return (run_show(show, files[:at], out + "a", ice, text_dir) +
                run_show(show, files[at:], out + "b", ice, text_dir))
    if result.returncode != 0:
        raise AssertionError("show failed (%d): %s" % (result.returncode, visible(result.stderr.strip())))
    outputs = []
    for number in range(1, len(files) + 1):
        path = out if len(files) == 1 else "%s.%d" % (out, number)
        with open(path, "rb") as f:
            outputs.append(f.read())
    return outputs


class Tmux:
    """A tmux server of our own, on its own socket, with no configuration;
    panes of COLUMNS x ROWS, drawn side by side from several threads."""

    def __init__(self, work):
        self.socket = "wugview-bbs-%d" % os.getpid()
        self.work = work
        self.env = dict(os.environ, TERM="xterm-256color", LC_ALL="C.UTF-8")
        self.count = 0
        self.lock = threading.Lock()
        self.tmux("new-session", "-d", "-s", "keep", "-x", str(COLUMNS), "-y", str(ROWS), "sleep 3600")
        self.tmux("set-option", "-g", "status", "off")
        self.tmux("set-option", "-g", "history-limit", "5000")
        self.path = self.tmux("display-message", "-p", "-t", "keep", "#{socket_path}").strip()

    def tmux(self, *args, timeout=60):
        return subprocess.run(["tmux", "-L", self.socket, "-f", os.devnull] + list(args), check=True,
                              capture_output=True, text=True, timeout=timeout, env=self.env).stdout

    def screen(self, command):
        """Runs the shell command in a new pane; its rows, scrollback
        included, once it has ended."""
        with self.lock:
            self.count += 1
            name = "p%d" % self.count
        script = "%s; tmux -L %s wait-for -S %s; exec sleep 600" % (command, shlex.quote(self.socket), name)
        self.tmux("new-session", "-d", "-s", name, "-x", str(COLUMNS), "-y", str(ROWS), "-c", self.work,
                  "sh", "-c", script)
        self.tmux("wait-for", name, timeout=120)
        size = self.tmux("display-message", "-p", "-t", name, "#{pane_width}x#{pane_height}").strip()
        capture = self.tmux("capture-pane", "-p", "-e", "-S", "-", "-t", name)
        self.tmux("kill-session", "-t", name)
        if size != "%dx%d" % (COLUMNS, ROWS):
            raise AssertionError("the pane is %s, not %dx%d" % (size, COLUMNS, ROWS))
        return read_capture(capture.rstrip("\n"))

    def close(self):
        subprocess.run(["tmux", "-L", self.socket, "kill-server"], capture_output=True, timeout=30)
        if self.path and os.path.exists(self.path):
            os.remove(self.path)


def cell_key(cell, ice_bbs):
    """A cell as the caller sees it: (char, fg, bg, blink, other). fg and bg
    are palette indexes 0-15, the terminal's own colours taken as light grey
    on black (the BBS's normal attribute). On a space the foreground and
    blink show nothing, so they are left out."""
    fg = 7 if cell.fg is None else cell.fg
    if cell.bold and fg < 8:
        fg += 8
    bg = 0 if cell.bg is None else cell.bg
    blink = cell.blink
    if ice_bbs and blink:
        # An iCE-colour terminal shows blink as the bright background.
        bg, blink = (bg + 8 if bg < 8 else bg), False
    if cell.char == " ":
        fg, blink = None, False
    return (cell.char, fg, bg, blink, tuple(sorted(cell.other)))


BLANK = (" ", None, 0, False, ())


def normalise(screen, ice_bbs):
    rows = []
    for row in screen:
        keys = [cell_key(cell, ice_bbs) for cell in row]
        while keys and keys[-1] == BLANK:
            keys.pop()
        rows.append(keys)
    while rows and not rows[-1]:
        rows.pop()
    return rows


def describe(key):
    if key is None:
        return "nothing"
    char, fg, bg, blink, other = key
    text = "%r" % char + ("" if fg is None else " fg%d" % fg) + " bg%d" % bg
    return text + (" blink" if blink else "") + ("".join(" " + o for o in other))


def row_text(row):
    return visible("".join(key[0] for key in row))


def differences(bbs, ours):
    """Rows that differ, each with its first differing cell."""
    lines = []
    for r in range(max(len(bbs), len(ours))):
        want = bbs[r] if r < len(bbs) else []
        got = ours[r] if r < len(ours) else []
        if want == got:
            continue
        column = next(c for c in range(max(len(want), len(got)))
                      if (want[c] if c < len(want) else BLANK) != (got[c] if c < len(got) else BLANK))
        lines.append("row %d col %d: bbs %s, wugview %s" % (
            r + 1, column + 1, describe(want[column] if column < len(want) else None),
            describe(got[column] if column < len(got) else None)))
        lines.append("    bbs     |%s|" % row_text(want))
        lines.append("    wugview |%s|" % row_text(got))
    return lines


def samples_from(bbs_text, moments):
    """The values the BBS printed on its NAME=value lines."""
    samples = {}
    for name in moments:
        match = re.search(r"(?:^|\n)%s=([^\r\n\x1b]*)\r\n" % re.escape(name), bbs_text)
        if match:
            samples[name] = match.group(1)
    return samples


def main():
    args = sys.argv[1:]
    if len(args) < 4:
        print(__doc__)
        return 2
    wugview, vornwug, examples, bbs_dir = (os.path.abspath(a) for a in args[:4])
    options = args[4:]
    only = options[options.index("--only") + 1] if "--only" in options else None
    settings = [options[options.index("--setting") + 1]] if "--setting" in options else list(SETTINGS)
    every_row = "--all" in options
    jobs = int(options[options.index("--jobs") + 1]) if "--jobs" in options else 16
    show = os.path.join(bbs_dir, "show")
    if not os.path.isdir(bbs_dir):
        print("SKIP: the BBS folder %s is not there (set WUG_BBS_DIR)" % bbs_dir)
        return SKIP
    if not os.access(show, os.X_OK):
        print("SKIP: %s is missing" % show)
        return SKIP
    if shutil.which("tmux") is None:
        print("SKIP: tmux is not installed (Debian: apt-get install tmux)")
        return SKIP

    cases = bbs_cases.all_cases()
    with tempfile.TemporaryDirectory() as work:
        # The display files vornwug writes from the examples.
        made = os.path.join(work, "examples")
        shutil.copytree(examples, made)
        for display, layout, number in bbs_cases.EXAMPLES:
            subprocess.run([vornwug, display, layout, number], cwd=made, check=True, timeout=60,
                           capture_output=True)
            with open(os.path.join(made, display), "rb") as f:
                cases.append(bbs_cases.case("examples", "vornwug " + display, f.read()))
        if only:
            cases = [c for c in cases if only in c.name or only in c.group]

        # One text folder for all: the files of every case.
        text_dir = os.path.join(work, "text")
        os.makedirs(text_dir)
        for c in cases:
            for relative, content in c.files.items():
                path = os.path.join(text_dir, relative)
                if os.path.exists(path):
                    with open(path, "rb") as f:
                        if f.read() != content:
                            raise AssertionError("two cases want different %s" % relative)
                    continue
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "wb") as f:
                    f.write(content)
        paths = []
        for number, c in enumerate(cases):
            path = os.path.join(work, "case%03d.msg" % number)
            with open(path, "wb") as f:
                f.write(c.data)
            paths.append(path)

        # The BBS's bytes: each setting's cases in a few calls side by side,
        # the slow ones spread over them.
        order = sorted(range(len(cases)), key=lambda i: not SLOW.search(cases[i].data))
        calls = [order[k::CALLS_PER_SETTING] for k in range(CALLS_PER_SETTING)]
        calls = [sorted(call) for call in calls if call]
        bbs = {}
        try:
            with concurrent.futures.ThreadPoolExecutor(len(calls) * len(settings)) as pool:
                futures = {}
                for setting in settings:
                    for k, call in enumerate(calls):
                        out = os.path.join(work, "bbs-%s-%d" % (setting, k))
                        futures[pool.submit(run_show, show, [paths[i] for i in call], out, setting == "ice",
                                            text_dir)] = (setting, call)
                for future, (setting, call) in futures.items():
                    for i, data in zip(call, future.result()):
                        bbs[setting, i] = data
        except Skip as skip:
            print("SKIP: %s" % skip)
            return SKIP

        # The test user's and the board's values as the BBS printed them,
        # in the form --samples takes.
        sample_file = os.path.join(work, "samples.txt")
        # What the caller's setting decides wugview shows itself.
        by_setting = (b"ICE=", b"TERMTYPE=")
        with open(sample_file, "w", encoding="utf-8") as f:
            for line in bbs_at_code_values.samples().splitlines(keepends=True):
                if not line.startswith(by_setting):
                    f.write(line.decode("cp437"))

        tmux = Tmux(work)
        try:
            def draw(setting, i):
                ice = setting == "ice"
                # The paths the BBS tells its sysop of lie in show's folder
                # of the moment; wugview's in ours, where the text and control
                # folders have the same names.
                text = terminal_text(re.sub(rb"/[^\s]*/sbbs-show-[^/]+/bbs/", (work + "/").encode(),
                                            bbs[setting, i]))
                raw = os.path.join(work, "bbs-%s-%03d.txt" % (setting, i))
                with open(raw, "w", encoding="utf-8", newline="") as f:
                    f.write(BBS_START + text)
                bbs_screen = tmux.screen("stty -opost; cat %s" % shlex.quote(raw))
                argv = [wugview] + (["--ice"] if ice else []) + ["--text-dir", text_dir, "--samples", sample_file]
                samples = dict(bbs_cases.USER_SAMPLES)
                samples.update(samples_from(text, cases[i].moments))
                for name, value in samples.items():
                    argv += ["--sample", "%s=%s" % (name, value)]
                argv.append(paths[i])
                ours = tmux.screen(" ".join(shlex.quote(a) for a in argv) + " 2>/dev/null")
                return differences(normalise(bbs_screen, ice), normalise(ours, False))

            with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
                futures = {(s, i): pool.submit(draw, s, i) for s in settings for i in range(len(cases))}
                results = {key: future.result() for key, future in futures.items()}

            # A screen that differs where it should not is shown to the BBS
            # once more: a busy machine can let a value of the moment (the
            # minute) change between the time it was read and the time it
            # was printed. What differs again is a difference.
            again = [(s, i) for (s, i), lines in results.items()
                     if lines and cases[i].name not in bbs_cases.DIFFERS_ON_PURPOSE]
            for setting in dict.fromkeys(s for s, _ in again):
                numbers = [i for s, i in again if s == setting]
                out = os.path.join(work, "again-%s" % setting)
                for i, data in zip(numbers, run_show(show, [paths[i] for i in numbers], out, setting == "ice",
                                                     text_dir)):
                    bbs[setting, i] = data
                    results[setting, i] = draw(setting, i)
        finally:
            tmux.close()

    failures = 0
    differing = 0
    on_purpose = 0
    for group in dict.fromkeys(c.group for c in cases):
        for i, c in enumerate(cases):
            if c.group != group:
                continue
            reason = bbs_cases.DIFFERS_ON_PURPOSE.get(c.name)
            for setting in settings:
                lines = results[setting, i]
                if lines:
                    differing += 1
                    if reason:
                        on_purpose += 1
                        print("DIFFERS ON PURPOSE [%s] %s (%s): %s" % (group, c.name, setting, reason))
                        if not every_row:
                            continue
                    else:
                        failures += 1
                        print("DIFF [%s] %s (%s):" % (group, c.name, setting))
                    shown = lines if every_row else lines[:3 * ROWS_SHOWN]
                    more = (len(lines) - len(shown)) // 3
                    print("  " + "\n  ".join(shown) + ("\n  ... %d more rows differ" % more if more else ""))
                elif reason:
                    failures += 1
                    print("FAIL [%s] %s (%s): the same as the BBS's now; take it out of DIFFERS_ON_PURPOSE" % (
                        group, c.name, setting))
    total = len(cases) * len(settings)
    print("%d of %d screens the same as the BBS's, %d differ (%d of them on purpose); %d failures "
          "(%d cases, settings: %s)" % (total - differing, total, differing, on_purpose, failures, len(cases),
                                        ", ".join(settings)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
