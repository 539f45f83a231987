#!/usr/bin/python3
"""vornwug as the real BBS runs it: a timed event, then a caller.

A copy of the BBS's tree (its folder's tree/) gets the timed event the
README gives, in ctrl/xtrn.ini as the BBS's configuration program writes
it, with the command line naming the vornwug under test and the start-up
folder holding the examples' wug1.dat, header1.wug and footer1.wug. Its
server is started with events on (they are off in that tree) and the test
waits until the BBS logs that the event ran and returned 0. The display
file, which held an old display, must then be one of the displays vornwug
makes of the datafile (each WUG's, as vornwug_at makes them), and a caller
shown it by the BBS (its `show` script) must be sent that WUG's text.

Usage: bbs_event_test.py VORNWUG VORNWUG_AT EXAMPLES_DIR BBS_DIR
Exit status 0 when all of it holds, 1 when not, 77 (SKIP) when the BBS or
its runtime libraries are missing.
"""

import ctypes
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

SKIP = 77
# The BBS runs an event that is due at once when its events thread starts;
# it is given this long.
EVENT_TIMEOUT = 30.0

EVENT = """[event:WUG]
\tcmd={command}
\tdays=255
\ttime=0
\tnode_num=1
\tsettings=0x4000
\tstartup_dir={startup_dir}
\tfreq=30
\tmdays=0
\tmonths=0
\terrlevel=3
\txtrn=
"""


class Skip(Exception):
    pass


def die_with_parent():
    # The server never outlives the test (PR_SET_PDEATHSIG).
    ctypes.CDLL(None, use_errno=True).prctl(1, signal.SIGKILL)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def run_event(bbs_dir, root):
    """Starts the BBS on the tree at `root` until its log says the event
    returned; gives the log's lines."""
    env = dict(os.environ, SBBSCTRL=os.path.join(root, "ctrl"))
    env.pop("SBBSNODE", None)
    env.pop("SBBSEXEC", None)
    log_path = os.path.join(root, "server.log")
    with open(log_path, "wb") as log:
        server = subprocess.Popen(
            [os.path.join(bbs_dir, "bin", "sbbs"), "nd", "nj", "nh", "t!", "tf1", "tl1", "tp%d" % free_port()],
            cwd=root, env=env, stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
            start_new_session=True, preexec_fn=die_with_parent)
        try:
            end = time.monotonic() + EVENT_TIMEOUT
            while time.monotonic() < end and server.poll() is None:
                with open(log_path, "rb") as f:
                    text = f.read().decode("latin-1")
                if "error while loading shared libraries" in text:
                    raise Skip("the BBS server cannot load its libraries: " + text.strip().splitlines()[-1])
                if re.search(r"Timed event: '.*' returned", text):
                    break
                time.sleep(0.1)
        finally:
            try:
                os.killpg(server.pid, signal.SIGTERM)
                server.wait(10)
            except (ProcessLookupError, subprocess.TimeoutExpired):
                os.killpg(server.pid, signal.SIGKILL)
                server.wait()
    with open(log_path, "rb") as f:
        return f.read().decode("latin-1").splitlines()


def displays(vornwug_at, examples, work):
    """{display file: the WUG's lines} for every WUG of the examples'
    wug1.dat, as vornwug writes them (the clock decides the draw)."""
    folder = os.path.join(work, "draws")
    shutil.copytree(examples, folder)
    with open(os.path.join(folder, "wug1.dat"), "rb") as f:
        datafile = f.read().replace(b"\r\n", b"\n")
    wugs = [w.strip(b"\n") for w in datafile.split(b"\n;\n")[1:] if w.strip(b"\n;")]
    found = {}
    clock = 0
    while len(found) < len(wugs) and clock < 100000:
        subprocess.run([vornwug_at, str(clock), "out.msg", "2", "1"], cwd=folder, check=True, timeout=60,
                       capture_output=True)
        with open(os.path.join(folder, "out.msg"), "rb") as f:
            display = f.read()
        for wug in wugs:
            if wug.replace(b"\n", b"\r\n") in display:
                found[display] = wug.split(b"\n")
        clock += 1
    if len(found) != len(wugs):
        raise AssertionError("vornwug_at drew %d of the %d WUGs" % (len(found), len(wugs)))
    return found


def main():
    if len(sys.argv) != 5:
        print(__doc__)
        return 2
    vornwug, vornwug_at, examples, bbs_dir = (os.path.abspath(a) for a in sys.argv[1:])
    for needed in (os.path.join(bbs_dir, "bin", "sbbs"), os.path.join(bbs_dir, "show")):
        if not os.access(needed, os.X_OK):
            print("SKIP: %s is missing (set WUG_BBS_DIR)" % needed)
            return SKIP
    failures = 0
    with tempfile.TemporaryDirectory() as work:
        root = os.path.join(work, "sbbs")
        shutil.copytree(os.path.join(bbs_dir, "tree"), root)
        # The tree keeps the events thread off, as the show script wants it.
        ini = os.path.join(root, "ctrl", "sbbs.ini")
        with open(ini) as f:
            settings = f.read()
        with open(ini, "w") as f:
            f.write(re.sub(r"\s*\|?\s*NO_EVENTS\b", "", settings))
        startup_dir = os.path.join(root, "data", "wug")
        shutil.copytree(examples, startup_dir)
        display = os.path.join(root, "text", "menu", "wug.msg")
        os.makedirs(os.path.dirname(display), exist_ok=True)
        old = b"\x01nyesterday's WUG\r\n"
        with open(display, "wb") as f:
            f.write(old)
        # The command line relative to the start-up folder, as a sysop's
        # would name the text folder's menu file.
        command = "%s ../../text/menu/wug.msg 2 1" % vornwug
        with open(os.path.join(root, "ctrl", "xtrn.ini"), "a") as f:
            f.write(EVENT.format(command=command, startup_dir=startup_dir))

        try:
            log = run_event(bbs_dir, root)
        except Skip as skip:
            print("SKIP: %s" % skip)
            return SKIP
        ran = [line for line in log if "Running native timed event: " + command in line]
        returned = [line for line in log if "Timed event: '%s' returned 0" % command in line]
        if not ran or not returned:
            print("FAIL: the BBS did not run the event to status 0; its log:\n  " + "\n  ".join(log[-20:]))
            return 1
        print("the BBS: " + ran[0].split(" WUG ", 1)[-1] + "; " + returned[0].split(" WUG ", 1)[-1])

        with open(display, "rb") as f:
            renewed = f.read()
        possible = displays(vornwug_at, examples, work)
        if renewed == old or renewed not in possible:
            print("FAIL: the display file is not a display of wug1.dat: %r" % renewed[:200])
            return 1
        wug = possible[renewed]

        shown = subprocess.run([os.path.join(bbs_dir, "show"), display], capture_output=True, timeout=120)
        if shown.returncode != 0:
            message = shown.stderr.decode(errors="replace").strip()
            if "library" in message:
                print("SKIP: " + message)
                return SKIP
            print("FAIL: the BBS could not show the display: " + message)
            return 1
        for line in wug:
            # What reaches the caller of the line: its text, the Ctrl-A codes
            # having become colours.
            text = re.sub(rb"\x01.", b"", line)
            if text and text not in shown.stdout:
                print("FAIL: the caller is not sent %r; sent %r" % (text, shown.stdout[:400]))
                failures += 1
        if not failures:
            print("a caller is sent the WUG drawn: %r" % b" / ".join(wug).decode("cp437"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
