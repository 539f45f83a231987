#!/usr/bin/env python3
"""Times our programs against the tools a sysop would otherwise use.

Generates its datafiles and display files deterministically in a temporary
directory, times whole processes side by side with hyperfine in one run, and
prints a table of medians, throughput, ratios to the peers and peak resident
memory. Absolute times depend on the machine; the ratios within one run are
the figures.

    bench/run.py BIN_DIR [--smoke] [--keep DIR] [--no-kernels-bin DIR]
"""

import argparse
import json
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile

WORDS = ("sysop modem carrier door game upload ratio caller node message base file area "
         "echo net mail baud board logon quote ansi menu chat page bulletin time bank "
         "the a of to and is in it was for on are with as his they be at one have this").split()


def entry_lines(rng):
    lines = []
    for _ in range(rng.randint(1, 4)):
        line = rng.choice(WORDS).capitalize()
        target = rng.randint(18, 78)
        while len(line) < target:
            word = rng.choice(WORDS)
            if len(line) + 1 + len(word) > 78:
                break
            line += " " + word
        lines.append(line)
    return lines


def multi_line_block(rng, size):
    """Entries in the multi-line layout, about `size` bytes, without count line."""
    out, total, entries = [], 0, 0
    while total < size:
        text = ";\r\n" + "".join(line + "\r\n" for line in entry_lines(rng))
        out.append(text)
        total += len(text)
        entries += 1
    return "".join(out).encode("ascii"), entries


def write_multi_line(path, size, seed):
    rng = random.Random(seed)
    block, entries = multi_line_block(rng, min(size, 1 << 20))
    repeats = max(1, -(-size // len(block)))
    with open(path, "wb") as f:
        f.write(b"%d\r\n" % min(entries * repeats, 32767))
        for _ in range(repeats):
            f.write(block)
        f.write(b";\r\n")
    return entries * repeats


def write_far(path, seed):
    """32767 short entries after 4 MB of text that belongs to no entry, so
    that every draw reads about the same amount."""
    rng = random.Random(seed)
    with open(path, "wb") as f:
        f.write(b"32767\r\n")
        preamble = 0
        while preamble < 4 << 20:
            line = ("  " + " ".join(entry_lines(rng))[:76] + "\r\n").encode("ascii")
            f.write(line)
            preamble += len(line)
        for number in range(1, 32768):
            f.write(b";\r\nWUG %d: %s\r\n" % (number, rng.choice(WORDS).encode("ascii")))
        f.write(b";\r\n")
    return 32767


def display_pair(path, ansi_path, size, seed):
    """A display file of coloured lines in Ctrl-A codes, and the same text
    with the same colours in ANSI codes, the way another tool would get it."""
    rng = random.Random(seed)
    letters = "krgybmcw"  # the ANSI colour order, 30 to 37
    ctrl, ansi, total = [], [], 0
    while total < size:
        line_ctrl, line_ansi = [], []
        for word in entry_lines(rng)[0].split(" "):
            if rng.random() < 0.3:
                colour, high = rng.randrange(8), rng.random() < 0.5
                line_ctrl.append(("\x01h" if high else "\x01n") + "\x01" + letters[colour])
                line_ansi.append("\x1b[%d;3%dm" % (1 if high else 0, colour))
            line_ctrl.append(word + " ")
            line_ansi.append(word + " ")
        text = "".join(line_ctrl).rstrip(" ")
        ctrl.append(text + "\r\n")
        ansi.append("".join(line_ansi).rstrip(" ") + "\n")
        total += len(text) + 2
    with open(path, "wb") as f:
        f.write("".join(ctrl).encode("ascii"))
    with open(ansi_path, "wb") as f:
        f.write("".join(ansi).encode("ascii"))


def repeated_in_place(folder, size):
    """Display files of about `size` bytes that show one small file in
    place again and again, by Ctrl-A " and by @INCLUDE@ (a bare name, from
    the folder the file is in when no text folder is given)."""
    with open(os.path.join(folder, "small.txt"), "wb") as f:
        f.write(b"\x01hsmall\x01n text\r\n")
    names = []
    for name, line in (("ctrl_a.msg", b'\x01"small.txt\r\n'), ("include.msg", b"@INCLUDE:small.txt@\r\n")):
        with open(os.path.join(folder, name), "wb") as f:
            f.write(line * (size // len(line)))
        names.append(os.path.join(folder, name))
    return names


def quote_collection(path, smoke):
    """Debian's fortune collections as one file: those of the fortunes
    package where it is installed, else those of fortunes-min; the first
    alone for a smoke run."""
    folder = "/usr/share/games/fortunes"
    names = sorted(n for n in os.listdir(folder)
                   if not n.endswith((".dat", ".u8")) and os.path.isfile(os.path.join(folder, n))
                   and not os.path.islink(os.path.join(folder, n)))
    if smoke:
        names = ["fortunes"] if "fortunes" in names else names[:1]
    with open(path, "wb") as out:
        for name in names:
            with open(os.path.join(folder, name), "rb") as f:
                out.write(f.read())
    return names


def fortune_file(datafile, path):
    """The same entries in the fortune format, indexed by strfile."""
    with open(datafile, "rb") as f:
        data = f.read().replace(b"\r\n", b"\n")
    lines = data.split(b"\n")[1:]
    out, entry, started = [], [], False
    for line in lines:
        if line[:1] in (b";", b"*"):
            if started and entry:
                out.append(b"\n".join(entry) + b"\n%\n")
            entry, started = [], True
        elif started:
            entry.append(line)
    with open(path, "wb") as f:
        f.write(b"".join(out))
    subprocess.run(["strfile", "-s", path, path + ".dat"], check=True)


def peak_rss_kib(peak_memory, command, cwd, samples=3):
    """The median of a few runs' peak: one run's varies by some 100 KiB with
    where the system happens to place the heap and stack."""
    peaks = []
    for _ in range(samples):
        result = subprocess.run([peak_memory] + command, cwd=cwd, capture_output=True, text=True)
        peaks.append(int(result.stdout.strip()))
    return statistics.median(peaks)


def hyperfine(commands, cwd, runs, warmup, rounds, outputs=None, ignore_failure=False):
    """Medians over all runs of several rounds, the commands taking turns
    between rounds, so that a burst of load on a shared machine falls on
    every command rather than on one. Standard output goes to a pipe (grep
    stops early on /dev/null), or where `outputs` says, command by command.
    `ignore_failure` for a checker whose exit status tells of findings."""
    outputs = outputs or ["pipe"] * len(commands)
    times = [[] for _ in commands]
    fd, json_path = tempfile.mkstemp(suffix=".json")
    os.close(fd)
    try:
        for _ in range(rounds):
            for output in dict.fromkeys(outputs):
                which = [i for i, o in enumerate(outputs) if o == output]
                args = ["hyperfine", "-N", "--output=" + output, "--style=none", "--warmup", str(warmup),
                        "--runs", str(runs), "--export-json", json_path]
                if ignore_failure:
                    args.append("--ignore-failure")
                subprocess.run(args + [" ".join(commands[i]) for i in which], cwd=cwd, check=True,
                               stdout=subprocess.DEVNULL)
                with open(json_path) as f:
                    for i, result in zip(which, json.load(f)["results"]):
                        times[i].extend(result["times"])
    finally:
        os.unlink(json_path)
    return [statistics.median(t) for t in times]


def filesystem_of(folder):
    result = subprocess.run(["stat", "-f", "-c", "%T", folder], capture_output=True, text=True)
    return result.stdout.strip() or "unknown"


def run_group(rows, name, mib, group, commands, folder, runs, warmup, rounds, peak_memory, ignore_failure=False):
    """Times the commands, (label, argv, output) each, side by side and
    adds a row for each: file, MiB, group, label, median, peak RSS."""
    argvs = [argv for _, argv, _ in commands]
    times = hyperfine(argvs, folder, runs, warmup, rounds, [output for _, _, output in commands], ignore_failure)
    medians = {}
    for (label, argv, _), median in zip(commands, times):
        medians[label] = median
        rows.append((name, mib, group, label, median, peak_rss_kib(peak_memory, argv, folder)))
    return medians


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("bin_dir", help="folder holding the built programs, peak_memory, draw_floor and sync_switch.so")
    parser.add_argument("--smoke", action="store_true", help="small files and few runs, to keep the benchmark working")
    parser.add_argument("--keep", help="generate into this folder and keep it")
    parser.add_argument("--no-kernels-bin", metavar="DIR",
                        help="folder of a build without the x86 kernels, whose wugsum is timed on the largest "
                             "file beside ours")
    args = parser.parse_args()

    for tool in ("hyperfine", "strfile", "shuf", "wc", "grep", "cat", "aha"):
        if shutil.which(tool) is None:
            sys.exit(f"bench: {tool} is needed (Debian: apt-get install hyperfine fortune-mod fortunes-min aha "
                     "coreutils grep)")
    if not os.path.isdir("/usr/share/games/fortunes"):
        sys.exit("bench: a fortune collection is needed (Debian: apt-get install fortunes-min, or fortunes)")
    fortune = shutil.which("fortune") or "/usr/games/fortune"
    bin_dir = os.path.abspath(args.bin_dir)
    wugsum = os.path.join(bin_dir, "wugsum")
    vornwug = os.path.join(bin_dir, "vornwug")
    wugcheck = os.path.join(bin_dir, "wugcheck")
    wugview = os.path.join(bin_dir, "wugview")
    wugmake = os.path.join(bin_dir, "wugmake")
    draw_floor = os.path.join(bin_dir, "draw_floor")
    peak_memory = os.path.join(bin_dir, "peak_memory")
    # Preloaded into both commands of the sync measurement; WUG_SKIP_SYNC makes
    # its fsync return at once.
    sync_switch = os.path.join(bin_dir, "sync_switch.so")
    sync_cost = None
    make_sync = None
    no_kernels_wugsum = os.path.join(os.path.abspath(args.no_kernels_bin), "wugsum") if args.no_kernels_bin else None
    if no_kernels_wugsum and not os.access(no_kernels_wugsum, os.X_OK):
        sys.exit(f"bench: no wugsum in {args.no_kernels_bin!r}")
    no_kernels_count = None

    work = args.keep or tempfile.mkdtemp(prefix="wugbench-")
    os.makedirs(work, exist_ok=True)
    # Runs per round for each file, and rounds.
    runs = {"typical": 100, "10MB": 30, "1GB": 4, "far": 60, "display": 10, "fortunes": 20}
    warmup, rounds = 5, 3
    display_size = 8 << 20
    if args.smoke:
        runs = {"typical": 5, "1MB": 5, "far": 5, "display": 3, "fortunes": 3}
        warmup, rounds = 1, 1
        display_size = 256 << 10
    files = [("typical", 50 << 10), ("10MB", 10 << 20)]
    if args.smoke:
        files = [("typical", 50 << 10), ("1MB", 1 << 20)]
    elif not os.environ.get("WUG_BENCH_NO_1GB"):
        files.append(("1GB", 1 << 30))
    files.append(("far", None))

    rows = []
    goals = []
    try:
        for seed, (name, size) in enumerate(files, start=1):
            folder = os.path.join(work, name)
            os.makedirs(folder, exist_ok=True)
            datafile = os.path.join(folder, "wug1.dat")
            if size is None:
                write_far(datafile, seed)
            else:
                write_multi_line(datafile, size, seed)
            for empty in ("header1.wug", "footer1.wug"):
                open(os.path.join(folder, empty), "wb").close()
            huge = size is not None and size >= 1 << 30
            fortune_path = os.path.join(folder, "wugs")
            if not huge:  # strfile would index millions of entries
                fortune_file(datafile, fortune_path)
            mib = os.path.getsize(datafile) / (1 << 20)
            file_runs = runs[name]
            file_warmup = 1 if huge else warmup

            # The cost of reading the file at all: cat to /dev/null.
            sums = run_group(rows, name, mib, "wugsum",
                             [("wugsum", [wugsum, datafile], "pipe"), ("wc", ["wc", "-l", datafile], "pipe"),
                              ("grep", ["grep", "-c", "^;", datafile], "pipe"),
                              ("cat", ["cat", datafile], "null")],
                             folder, file_runs, file_warmup, rounds, peak_memory)
            # The floor of a draw, on the file a draw usually reads.
            draws = [("vornwug", [vornwug, "out.msg", "2", "1"], "pipe"),
                     ("shuf", ["shuf", "-n", "1", datafile], "pipe")]
            if not huge:
                draws.append(("fortune", [fortune, fortune_path], "pipe"))
            if name == "typical":
                draws.append(("draw_floor", [draw_floor, "1", "floor.msg"], "pipe"))
            draw = run_group(rows, name, mib, "vornwug", draws, folder, file_runs, file_warmup, rounds, peak_memory)
            if name == "typical" and os.path.exists(sync_switch):
                preload = ["env", "LD_PRELOAD=" + sync_switch]
                run = [vornwug, "out.msg", "2", "1"]
                synced, unsynced = hyperfine([preload + run, preload + ["WUG_SKIP_SYNC=1"] + run], folder,
                                             file_runs, warmup, rounds)
                sync_cost = (name, synced, unsynced, filesystem_of(folder))
            # The checker reads every chunk, where wugsum skips whole lines.
            check = run_group(rows, name, mib, "wugcheck",
                              [("wugcheck", [wugcheck, "--quiet", datafile], "pipe"),
                               ("wugsum", [wugsum, datafile], "pipe")],
                              folder, file_runs, file_warmup, rounds, peak_memory, ignore_failure=True)
            w, v = sums["wugsum"], draw["vornwug"]
            if name == "10MB":
                goals.append(("wugcheck <= 0.1 s (10MB)", check["wugcheck"], 0.1, "<="))
            if name == "1GB":
                goals.append(("wugsum <= 1.5 x cat FILE >/dev/null (1GB)", w / sums["cat"], 1.5, "<="))
                goals.append(("wugsum faster than wc -l (1GB)", w / sums["wc"], 1.0, "<"))
            if name == "typical":
                goals.append(("vornwug <= 1.2 x draw_floor (50KB)", v / draw["draw_floor"], 1.2, "<="))
                goals.append(("wugcheck <= 1.5 x wugsum (50KB)", check["wugcheck"] / check["wugsum"], 1.5, "<="))
            if name == "far":
                goals.append(("vornwug <= fortune (32767 entries)", v / draw["fortune"], 1.0, "<="))

        # The count on the largest file by a build without the x86 kernels,
        # whose reader reads chunk by chunk as on every other processor,
        # beside ours in the same runs.
        if no_kernels_wugsum:
            name, size = [f for f in files if f[1] is not None][-1]
            folder = os.path.join(work, name)
            datafile = os.path.join(folder, "wug1.dat")
            huge = size >= 1 << 30
            kernels, without = hyperfine([[wugsum, datafile], [no_kernels_wugsum, datafile]], folder, runs[name],
                                       1 if huge else warmup, rounds)
            no_kernels_count = (name, kernels, without)

        # A large display file as a web page, beside an ANSI to HTML converter
        # given the same text with the same colours in ANSI codes.
        folder = os.path.join(work, "display")
        os.makedirs(folder, exist_ok=True)
        display, ansi = os.path.join(folder, "big.msg"), os.path.join(folder, "big.ans")
        display_pair(display, ansi, display_size, len(files) + 1)
        mib = os.path.getsize(display) / (1 << 20)
        view = run_group(rows, "display", mib, "wugview",
                         [("wugview", [wugview, "--html", display], "pipe"), ("aha", ["aha", "-f", ansi], "pipe")],
                         folder, runs["display"], 1, rounds, peak_memory)
        goals.append(("wugview --html <= 0.5 x aha (display)", view["wugview"] / view["aha"], 0.5, "<="))
        # The other views, and files shown in place again and again, beside
        # the same view of ordinary text, a byte of the display file each.
        ctrl_a, include = repeated_in_place(folder, display_size)
        views = run_group(rows, "display", mib, "wugview --html",
                          [("wugview --html", [wugview, "--html", display], "pipe"),
                           ("--plain", [wugview, "--plain", display], "pipe"),
                           ("--ans", [wugview, "--ans", display], "pipe"),
                           ("Ctrl-A \" x", [wugview, "--html", ctrl_a], "pipe"),
                           ("@INCLUDE@ x", [wugview, "--html", include], "pipe")],
                          folder, runs["display"], 1, rounds, peak_memory)
        per_byte = {label: views[label] / os.path.getsize(path) for label, path in
                    (("wugview --html", display), ("--ans", display), ("Ctrl-A \" x", ctrl_a),
                     ("@INCLUDE@ x", include))}
        for label in ("--ans", "Ctrl-A \" x", "@INCLUDE@ x"):
            goals.append((f"wugview {label} <= 3 x --html a byte (display)", per_byte[label] / per_byte["wugview --html"],
                          3.0, "<="))

        # Debian's fortune collections made into a datafile, beside strfile
        # indexing the same text.
        folder = os.path.join(work, "fortunes")
        os.makedirs(folder, exist_ok=True)
        collection = os.path.join(folder, "fortunes")
        names = quote_collection(collection, args.smoke)
        mib = os.path.getsize(collection) / (1 << 20)
        made = run_group(rows, "fortunes", mib, "wugmake",
                         [("wugmake", [wugmake, "-o", "made.dat", collection], "pipe"),
                          ("strfile", ["strfile", "-s", collection, collection + ".dat"], "pipe")],
                         folder, runs["fortunes"], 1, rounds, peak_memory)
        goals.append(("wugmake <= 1.5 x strfile (fortunes)", made["wugmake"] / made["strfile"], 1.5, "<="))
        if os.path.exists(sync_switch):
            preload = ["env", "LD_PRELOAD=" + sync_switch]
            make = [wugmake, "-o", "made.dat", collection]
            synced, unsynced = hyperfine([preload + make, preload + ["WUG_SKIP_SYNC=1"] + make], folder,
                                         runs["fortunes"], 1, rounds)
            make_sync = (synced, unsynced, len(names))
    finally:
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)

    print(f"{'file':8} {'MiB':>8} {'command':10} {'median ms':>10} {'MiB/s':>8}  {'ours / peer':40} {'peak RSS KiB':>12}")
    for name, mib, group, label, median, rss in rows:
        ratios = ""
        if group == label:
            peers = [r for r in rows if r[0] == name and r[2] == group and r[3] != group]
            ratios = "  ".join(f"{median / p[4]:.2f} {p[3]}" for p in peers)
        print(f"{name:8} {mib:8.2f} {label:10} {median * 1000:10.3f} {mib / median:8.0f}  {ratios:40} {rss:12.0f}")
    print(f"medians of all runs: {rounds} rounds of " + ", ".join(f"{n} {r}" for n, r in runs.items())
          + " runs; page cache warm; MiB/s is file size over median")
    print()
    ours = [r for r in rows if r[2] == r[3]]
    goals.append(("peak RSS of ours <= 4096 KiB on every file (KiB, the largest)", max(r[5] for r in ours), 4096, "<="))
    by_file = {r[0]: r[5] for r in ours if r[3] == "wugsum"}
    if "1GB" in by_file:
        goals.append(("wugsum peak RSS on 1GB <= on 50KB + 128 KiB (KiB more)",
                      by_file["1GB"] - by_file["typical"], 128, "<="))
    by_file = {r[0]: r[5] for r in ours if r[3] == "wugcheck"}
    if "1GB" in by_file:
        goals.append(("wugcheck peak RSS on 1GB <= on 50KB + 128 KiB (KiB more)",
                      by_file["1GB"] - by_file["typical"], 128, "<="))
    by_file = {r[0]: r[5] for r in ours if r[3] == "vornwug"}
    if "1GB" in by_file:
        goals.append(("vornwug peak RSS on 1GB <= on 50KB + 128 KiB (KiB more)",
                      by_file["1GB"] - by_file["typical"], 128, "<="))
    for text, value, limit, sense in goals:
        met = {"<=": value <= limit, ">=": value >= limit, "<": value < limit}[sense]
        print(f"{'met ' if met else 'MISS'} {text}: {value:.2f} (goal {sense} {limit})")
    print("peak RSS of ours (median of 3 runs):", ", ".join(f"{r[0]} {r[3]} {r[5]:.0f} KiB" for r in ours))
    if no_kernels_count:
        name, kernels, without = no_kernels_count
        print(f"wugsum on {name} from the build without the x86 kernels: {without * 1000:.3f} ms, "
              f"with them {kernels * 1000:.3f} ms ({without / kernels:.2f} x)")
    if sync_cost:
        name, synced, unsynced, filesystem = sync_cost
        cost = synced - unsynced
        print(f"syncing the display file and its folder to the disk ({name} file, {filesystem} folder): "
              f"{synced * 1000:.3f} ms a run with it, {unsynced * 1000:.3f} ms without, "
              f"{cost * 1000:.3f} ms ({cost / unsynced * 100:.0f} %) for the sync")
    else:
        print("syncing cost not measured: no sync_switch.so in the folder of the programs")
    if make_sync:
        synced, unsynced, count = make_sync
        cost = synced - unsynced
        print(f"wugmake on {count} collection(s), syncing the datafile: {synced * 1000:.3f} ms a run with it, "
              f"{unsynced * 1000:.3f} ms without, {cost * 1000:.3f} ms for the sync (strfile does not sync)")


if __name__ == "__main__":
    main()
