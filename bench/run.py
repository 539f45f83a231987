#!/usr/bin/env python3
"""Times wugsum and vornwug against the tools a sysop would otherwise use.

Generates its datafiles deterministically in a temporary directory, times
whole processes side by side with hyperfine in one run, and prints a table of
medians, throughput, ratios to the peers and peak resident memory. Absolute
times depend on the machine; the ratios within one run are the figures.

    bench/run.py BIN_DIR [--smoke] [--keep DIR]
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


def peak_rss_kib(peak_memory, command, cwd):
    result = subprocess.run([peak_memory] + command, cwd=cwd, capture_output=True, text=True)
    return int(result.stdout.strip())


def hyperfine(commands, cwd, runs, warmup, rounds, ignore_failure=False):
    """Medians over all runs of several rounds, the commands taking turns
    between rounds, so that a burst of load on a shared machine falls on
    every command rather than on one. `ignore_failure` for a checker whose
    exit status tells of findings."""
    times = [[] for _ in commands]
    fd, json_path = tempfile.mkstemp(suffix=".json")
    os.close(fd)
    try:
        for _ in range(rounds):
            args = ["hyperfine", "-N", "--output=pipe", "--style=none", "--warmup", str(warmup),
                    "--runs", str(runs), "--export-json", json_path] + (["--ignore-failure"] if ignore_failure else [])
            subprocess.run(args + [" ".join(c) for c in commands], cwd=cwd, check=True,
                           stdout=subprocess.DEVNULL)
            with open(json_path) as f:
                for i, result in enumerate(json.load(f)["results"]):
                    times[i].extend(result["times"])
    finally:
        os.unlink(json_path)
    return [statistics.median(t) for t in times]


def filesystem_of(folder):
    result = subprocess.run(["stat", "-f", "-c", "%T", folder], capture_output=True, text=True)
    return result.stdout.strip() or "unknown"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("bin_dir", help="folder holding the built vornwug and wugsum")
    parser.add_argument("--smoke", action="store_true", help="small files and few runs, to keep the benchmark working")
    parser.add_argument("--keep", help="generate into this folder and keep it")
    args = parser.parse_args()

    for tool in ("hyperfine", "strfile", "shuf", "wc", "grep"):
        if shutil.which(tool) is None:
            sys.exit(f"bench: {tool} is needed (Debian: apt-get install hyperfine fortune-mod coreutils grep)")
    fortune = shutil.which("fortune") or "/usr/games/fortune"
    bin_dir = os.path.abspath(args.bin_dir)
    wugsum = os.path.join(bin_dir, "wugsum")
    vornwug = os.path.join(bin_dir, "vornwug")
    wugcheck = os.path.join(bin_dir, "wugcheck")
    peak_memory = os.path.join(bin_dir, "peak_memory")
    # Preloaded into both commands of the sync measurement; WUG_SKIP_SYNC makes
    # its fsync return at once.
    sync_switch = os.path.join(bin_dir, "sync_switch.so")
    sync_cost = None

    work = args.keep or tempfile.mkdtemp(prefix="wugbench-")
    os.makedirs(work, exist_ok=True)
    # Runs per round for each file, and rounds.
    runs = {"typical": 100, "10MB": 30, "1GB": 4, "far": 60}
    warmup, rounds = 5, 3
    if args.smoke:
        runs = {"typical": 5, "1MB": 5, "far": 5}
        warmup, rounds = 1, 1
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

            vornwug_peers = [["shuf", "-n", "1", datafile]] + ([] if huge else [[fortune, fortune_path]])
            groups = [
                ("wugsum", [[wugsum, datafile], ["wc", "-l", datafile], ["grep", "-c", "^;", datafile]]),
                ("vornwug", [[vornwug, "out.msg", "2", "1"]] + vornwug_peers),
                # The checker reads every chunk, where wugsum skips whole lines.
                ("wugcheck", [[wugcheck, "--quiet", datafile], [wugsum, datafile]]),
            ]
            medians = {}
            for group, commands in groups:
                times = hyperfine(commands, folder, file_runs, 1 if huge else warmup, rounds,
                                  ignore_failure=group == "wugcheck")
                for command, median in zip(commands, times):
                    label = os.path.basename(command[0])
                    medians[label] = median
                    rss = peak_rss_kib(peak_memory, command, folder)
                    rows.append((name, mib, group, label, median, rss))
            if name == "typical" and os.path.exists(sync_switch):
                preload = ["env", "LD_PRELOAD=" + sync_switch]
                run = [vornwug, "out.msg", "2", "1"]
                synced, unsynced = hyperfine([preload + run, preload + ["WUG_SKIP_SYNC=1"] + run], folder,
                                             file_runs, warmup, rounds)
                sync_cost = (name, synced, unsynced, filesystem_of(folder))
            w, v = medians["wugsum"], medians["vornwug"]
            if name == "10MB":
                goals.append(("wugcheck <= 0.25 s (10MB)", medians["wugcheck"], 0.25, "<="))
            if name == "1GB":
                goals.append(("wugsum <= 1.5 x wc -l (1GB)", w / medians["wc"], 1.5, "<="))
                goals.append(("wugsum >= 3 x faster than grep -c (1GB)", medians["grep"] / w, 3.0, ">="))
            if name == "typical":
                goals.append(("wugsum <= 1.2 x shuf -n 1 (50KB)", w / medians["shuf"], 1.2, "<="))
                goals.append(("vornwug <= 1.2 x shuf -n 1 (50KB)", v / medians["shuf"], 1.2, "<="))
            if name == "far":
                goals.append(("vornwug <= fortune (32767 entries)", v / medians["fortune"], 1.0, "<="))
                goals.append(("vornwug <= 0.5 x shuf -n 1 (32767 entries)", v / medians["shuf"], 0.5, "<="))
    finally:
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)

    print(f"{'file':8} {'MiB':>8} {'command':10} {'median ms':>10} {'MiB/s':>8}  {'ours / peer':26} {'peak RSS KiB':>12}")
    for name, mib, group, label, median, rss in rows:
        ratios = ""
        if group == label:
            peers = [r for r in rows if r[0] == name and r[2] == group and r[3] != group]
            ratios = "  ".join(f"{median / p[4]:.2f} {p[3]}" for p in peers)
        print(f"{name:8} {mib:8.2f} {label:10} {median * 1000:10.3f} {mib / median:8.0f}  {ratios:26} {rss:12}")
    print(f"medians of all runs: {rounds} rounds of " + ", ".join(f"{n} {r}" for n, r in runs.items())
          + " runs; page cache warm; MiB/s is file size over median")
    print()
    for text, value, limit, sense in goals:
        met = value <= limit if sense == "<=" else value >= limit
        print(f"{'met ' if met else 'MISS'} {text}: {value:.2f} (goal {sense} {limit})")
    print("peak RSS of ours:", ", ".join(f"{r[0]} {r[3]} {r[5]} KiB" for r in rows if r[2] == r[3]))
    if sync_cost:
        name, synced, unsynced, filesystem = sync_cost
        cost = synced - unsynced
        print(f"syncing the display file and its folder to the disk ({name} file, {filesystem} folder): "
              f"{synced * 1000:.3f} ms a run with it, {unsynced * 1000:.3f} ms without, "
              f"{cost * 1000:.3f} ms ({cost / unsynced * 100:.0f} %) for the sync")
    else:
        print("syncing cost not measured: no sync_switch.so in the folder of the programs")


if __name__ == "__main__":
    main()
