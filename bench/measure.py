#!/usr/bin/env python3
"""Runs the measurements of bench/run.sh and prints the table (see bench/README.md).

  measure.py BIN_FOLDER JOBS_FOLDER PROGRAM...

Environment: RUNS (timed runs per cell), QUICK=1 (no instruction counts), WINE_BIN (folder of
the Windows programs, empty for none).
"""
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

SIZES = [10, 1000, 100000]
BASELINE = "bench_baseline"
HEAD = '"True'.encode()
# The machine may be shared: the timed runs take the CPU first where we may ask for it.
NICE = ["nice", "-n", "-10"] if os.geteuid() == 0 else []


def run(args, **kwargs):
    return subprocess.run(args, check=True, capture_output=True, **kwargs)


def fresh_job(folder, size, name):
    """A copy of the job that a run may overwrite; returns its file name in `folder`."""
    shutil.copyfile(os.path.join(folder, "job_%d.txt" % size), os.path.join(folder, name))
    return name


def note_count(folder, size):
    with open(os.path.join(folder, "job_%d.txt" % size), "rb") as job:
        return int(job.read().split(b"\r\n")[1])


def answer_size(program, folder, size):
    """Runs once; the answer's size in bytes, or None when the program refused the melody."""
    name = fresh_job(folder, size, "answer.txt")
    run([program, name], cwd=folder)
    with open(os.path.join(folder, name), "rb") as answer:
        data = answer.read()
    return len(data) if data.startswith(HEAD) else None


def wall_times(commands, folder, size, runs, windows=False, env=None):
    """Median and least wall time in ms of each command, from hyperfine, with the job restored
    before each run. The runs alternate between the commands in rounds, so that a change in
    the machine's load falls on all of them."""
    suffix = ".win.txt" if windows else ".txt"
    rounds = 3
    times = [[] for _ in commands]
    for _ in range(rounds):
        with tempfile.NamedTemporaryFile(suffix=".json") as out:
            args = NICE + ["hyperfine", "-N", "--style", "none", "--warmup", "2",
                           "--runs", str(max(2, runs // rounds)),
                           "--prepare", "cp job_%d%s work.txt" % (size, suffix),
                           "--export-json", out.name]
            args += [" ".join(command + ["work.txt"]) for command in commands]
            run(args, cwd=folder, env=env)
            for i, result in enumerate(json.load(open(out.name))["results"]):
                times[i] += result["times"]
    return [(statistics.median(t) * 1000, min(t) * 1000) for t in times]


def peak_memory_mb(program, folder, size):
    """Least of three runs' peak resident memory, in MB."""
    peaks = []
    for _ in range(3):
        name = fresh_job(folder, size, "work.txt")
        with tempfile.NamedTemporaryFile(mode="r") as out:
            run(["/usr/bin/time", "-f", "%M", "-o", out.name, program, name], cwd=folder)
            peaks.append(int(out.read().split()[-1]))
    return min(peaks) / 1024


def profile_reads(program, folder, size):
    """How often the phone definition file is opened, and the bytes read from it, in one run."""
    phone = os.path.realpath(os.path.join(folder, "phone.ini"))
    name = fresh_job(folder, size, "work.txt")
    with tempfile.NamedTemporaryFile(mode="r") as log:
        run(["strace", "-f", "-y", "-e", "trace=openat,open,read,pread64", "-o", log.name,
             program, name], cwd=folder)
        lines = log.read().splitlines()
    opens = sum(1 for line in lines if re.search(r'open(at)?\(.*"%s"' % re.escape(phone), line)
                and not line.rstrip().endswith(("ENOENT (No such file or directory)")))
    read_bytes = 0
    for line in lines:
        match = re.search(r"\b(p?read(64)?)\(\d+<%s>.*\) = (\d+)" % re.escape(phone), line)
        if match:
            read_bytes += int(match.group(3))
    return opens, read_bytes, os.path.getsize(phone)


def instructions(program, folder, size):
    name = fresh_job(folder, size, "work.txt")
    done = run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null", program, name],
               cwd=folder)
    match = re.search(r"Collected : (\d+)", done.stderr.decode())
    return int(match.group(1))


def wine_env(wine_bin):
    env = dict(os.environ)
    env["WINEPREFIX"] = os.path.join(os.path.dirname(wine_bin), "wine-prefix")
    env["WINEDEBUG"] = "-all"
    env["WINEDLLOVERRIDES"] = "mscoree,mshtml="
    env.pop("DISPLAY", None)
    # Wine takes its ANSI code page from the locale: ja_JP.UTF-8 gives 932.
    locales = subprocess.run(["locale", "-a"], capture_output=True, text=True).stdout.lower()
    if "ja_jp.utf8" in locales or "ja_jp.utf-8" in locales:
        env["LC_ALL"] = "ja_JP.UTF-8"
    return env


def load_average():
    with open("/proc/loadavg") as f:
        return f.read().split()[0]


def fmt(value, pattern):
    return "-" if value is None else pattern % value


def main():
    bin_folder, jobs = sys.argv[1], sys.argv[2]
    programs = sys.argv[3:]
    runs = int(os.environ.get("RUNS", "30"))
    quick = os.environ.get("QUICK", "0") == "1"
    wine_bin = os.environ.get("WINE_BIN", "")
    env = wine_env(wine_bin) if wine_bin else None
    if env:
        # One Wine server for all the runs, so that each run pays only its own start.
        subprocess.run(["wineboot", "--init"], env=env, capture_output=True)
        subprocess.run(["wineserver", "-p"], env=env)
    try:
        measure(bin_folder, jobs, programs, runs, quick, wine_bin, env)
    finally:
        if env:
            subprocess.run(["wineserver", "-k"], env=env, capture_output=True)


def measure(bin_folder, jobs, programs, runs, quick, wine_bin, env):
    baseline = os.path.join(bin_folder, BASELINE)
    load_start = load_average()
    print("machine: %d cores, load average %s at the start" % (os.cpu_count(), load_start),
          flush=True)

    header = ("program", "notes", "answer KB", "ms", "base ms", "ratio", "min ratio",
              "M instr", "instr ratio", "peak MB", "base MB", "phone file reads",
              "wine ms", "wine base", "wine ratio", "wine min ratio")
    widths = (10, 6, 9, 7, 7, 5, 9, 8, 11, 7, 7, 16, 7, 9, 10, 14)
    if not env:
        header, widths = header[:-4], widths[:-4]
    print("  ".join(h.rjust(w) for h, w in zip(header, widths)), flush=True)
    growth = []
    for name in programs:
        folder = os.path.join(jobs, name)
        program = os.path.join(bin_folder, name)
        per_size = []
        for size in SIZES:
            notes = note_count(folder, size)
            answer = answer_size(program, folder, size)
            (ms, least), (base_ms, base_least) = wall_times([[program], [baseline]], folder,
                                                            size, runs)
            instr = base_instr = None
            if not quick:
                instr = instructions(program, folder, size)
                base_instr = instructions(baseline, folder, size)
            peak = peak_memory_mb(program, folder, size)
            base_peak = peak_memory_mb(baseline, folder, size)
            opens, read_bytes, file_size = profile_reads(program, folder, size)
            reads = "%d open, %.1f KB" % (opens, read_bytes / 1024)
            if read_bytes != file_size:
                reads += " !"
            row = [name, str(notes), fmt(answer and answer / 1024, "%.1f"), "%.2f" % ms,
                   "%.2f" % base_ms, "%.2f" % (ms / base_ms), "%.2f" % (least / base_least),
                   fmt(instr and instr / 1e6, "%.1f"),
                   fmt(instr and instr / base_instr, "%.2f"), "%.1f" % peak, "%.1f" % base_peak,
                   reads]
            if env:
                exe = [["wine", os.path.join(wine_bin, name + ".exe")],
                       ["wine", os.path.join(wine_bin, BASELINE + ".exe")]]
                (wine_ms, wine_least), (wine_base, wine_base_least) = wall_times(
                    exe, folder, size, max(6, runs // 3), True, env)
                row += ["%.1f" % wine_ms, "%.1f" % wine_base, "%.2f" % (wine_ms / wine_base),
                        "%.2f" % (wine_least / wine_base_least)]
            print("  ".join(c.rjust(w) for c, w in zip(row, widths)), flush=True)
            per_size.append((notes, instr))
        growth.append((name, per_size))
    print("machine: load average %s at the end" % load_average())
    if not quick:
        print("\ninstructions per note, between melody sizes (linear growth: equal columns)")
        print("   program  10->1000  1000->largest")
        for name, per_size in growth:
            (n0, i0), (n1, i1), (n2, i2) = per_size
            print("%10s  %8.0f  %13.0f" % (name, (i1 - i0) / (n1 - n0), (i2 - i1) / (n2 - n1)))


if __name__ == "__main__":
    main()
