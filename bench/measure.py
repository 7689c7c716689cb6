#!/usr/bin/env python3
"""Runs the measurements of bench/run.sh, prints the table and writes it as CSV and JSON
(see bench/README.md).

  measure.py BIN_FOLDER JOBS_FOLDER OUT_FOLDER PROGRAM...

BIN_FOLDER holds the converters, bench_baseline and bench_child_usage; JOBS_FOLDER the jobs of
make_jobs.py; OUT_FOLDER takes bench-results.csv and bench-results.json.

Environment: RUNS (runs of each program on each job, default 11), INSTRUCTIONS=1 (instruction
counts under callgrind), WINE_BIN (folder of the Windows programs; empty: no Wine column).
"""
import csv
import datetime
import json
import os
import re
import shutil
import statistics
import subprocess
import signal
import sys
import tempfile
import time

BASELINE = "bench_baseline"
CHILD_USAGE = "bench_child_usage"
SUCCESS = b'"True'
WORK = "work.txt"  # the exchange file of a run, restored from the job before every run


class Setup:
    """What every measurement needs: where the programs are and how to start them."""

    def __init__(self, bin_folder, runs, wine_bin, wine_env):
        self.bin_folder = bin_folder
        self.child_usage = os.path.join(bin_folder, CHILD_USAGE)
        self.runs = runs
        self.wine_bin = wine_bin
        self.wine_env = wine_env
        self.errors = tempfile.TemporaryFile()

    # A run's command: the program with the exchange file, and for the baseline the size of
    # the answer to write.
    def linux(self, program, *answer_bytes):
        return [os.path.join(self.bin_folder, program), WORK] + [str(n) for n in answer_bytes]

    def windows(self, program, *answer_bytes):
        return ["wine", os.path.join(self.wine_bin, program + ".exe"), WORK] + \
            [str(n) for n in answer_bytes]


def job_sizes(folder):
    names = (re.fullmatch(r"job_(\d+)\.txt", name) for name in os.listdir(folder))
    return sorted(int(match.group(1)) for match in names if match)


def restore(folder, job):
    shutil.copyfile(os.path.join(folder, job), os.path.join(folder, WORK))


def run_once(setup, command, folder, job, env=None):
    """One run on a fresh copy of the job: (cpu ms, peak KiB, wall ms, exit status)."""
    restore(folder, job)
    # The error stream goes to a file, not a pipe: the Wine services that the first run under
    # Wine starts keep it open.
    setup.errors.seek(0)
    setup.errors.truncate()
    done = subprocess.run([setup.child_usage] + command, cwd=folder, env=env,
                          stdout=subprocess.PIPE, stderr=setup.errors)
    if done.returncode != 0:
        setup.errors.seek(0)
        message = setup.errors.read().decode(errors="replace")
        sys.exit("%s failed to start:\n%s" % (command, message))
    user_us, sys_us, peak_kib, wall_us, status = map(int, done.stdout.split())
    return (user_us + sys_us) / 1000, peak_kib, wall_us / 1000, status


def answer_of(setup, command, folder, job, env=None):
    """Runs once; (whether the answer is a success record, its size in bytes)."""
    run_once(setup, command, folder, job, env)
    with open(os.path.join(folder, WORK), "rb") as answer:
        data = answer.read()
    return data.startswith(SUCCESS), len(data)


def alternating(setup, commands, folder, job, answer_bytes, env=None):
    """RUNS runs of each command on the job, one after the other in rounds whose order flips
    every round, so that a change in the machine's load falls on both alike. Each run must
    leave an answer of `answer_bytes` bytes."""
    results = [[] for _ in commands]
    for round_number in range(setup.runs):
        order = list(range(len(commands)))
        if round_number % 2:
            order.reverse()
        for i in order:
            results[i].append(run_once(setup, commands[i], folder, job, env))
            size = os.path.getsize(os.path.join(folder, WORK))
            if size != answer_bytes:
                sys.exit("%s on %s: an answer of %d bytes, expected %d"
                         % (commands[i], job, size, answer_bytes))
    return results


def summary(runs):
    """Medians and least values of a list of run_once results."""
    cpu = [r[0] for r in runs]
    wall = [r[2] for r in runs]
    return {"cpu_ms": statistics.median(cpu), "cpu_ms_least": min(cpu),
            "peak_mib": max(r[1] for r in runs) / 1024, "wall_ms": statistics.median(wall),
            "wall_ms_least": min(wall)}


def instructions(command, folder, job):
    restore(folder, job)
    done = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null"] +
                          command, cwd=folder, capture_output=True, check=True)
    return int(re.search(r"Collected : (\d+)", done.stderr.decode()).group(1))


def measure_linux(setup, program, folder, size, count_instructions):
    job = "job_%d.txt" % size
    converter = setup.linux(program)
    ok, answer_bytes = answer_of(setup, converter, folder, job)
    baseline = setup.linux(BASELINE, answer_bytes)
    run_once(setup, baseline, folder, job)  # both sides start with the files in the cache
    mine, base = alternating(setup, [converter, baseline], folder, job, answer_bytes)
    mine, base = summary(mine), summary(base)
    row = {"program": program, "notes": size, "ok": ok, "answer_bytes": answer_bytes,
           "runs": setup.runs, "cpu_ms": mine["cpu_ms"], "base_cpu_ms": base["cpu_ms"],
           "ratio": mine["cpu_ms"] / base["cpu_ms"],
           "cpu_ms_least": mine["cpu_ms_least"], "base_cpu_ms_least": base["cpu_ms_least"],
           "peak_mib": mine["peak_mib"], "base_peak_mib": base["peak_mib"],
           "wall_ms": mine["wall_ms"], "base_wall_ms": base["wall_ms"]}
    if count_instructions:
        row["instructions"] = instructions(converter, folder, job)
        row["base_instructions"] = instructions(baseline, folder, job)
        row["instr_ratio"] = row["instructions"] / row["base_instructions"]
    return row


def measure_wine(setup, program, folder, size):
    """Wall times under Wine (its CPU time is spread over the wine server and is noisy)."""
    job = "job_%d.win.txt" % size
    env = setup.wine_env
    converter = setup.windows(program)
    ok, answer_bytes = answer_of(setup, converter, folder, job, env)
    baseline = setup.windows(BASELINE, answer_bytes)
    run_once(setup, baseline, folder, job, env)
    mine, base = alternating(setup, [converter, baseline], folder, job, answer_bytes, env)
    mine, base = summary(mine), summary(base)
    return {"wine_ok": ok, "wine_answer_bytes": answer_bytes, "wine_wall_ms": mine["wall_ms"],
            "wine_base_wall_ms": base["wall_ms"],
            "wine_ratio": mine["wall_ms"] / base["wall_ms"],
            "wine_ratio_least": mine["wall_ms_least"] / base["wall_ms_least"],
            "wine_cpu_ms": mine["cpu_ms"], "wine_base_cpu_ms": base["cpu_ms"]}


COLUMNS = [  # heading, width, row key, format
    ("converter", 10, "program", "%s"),
    ("notes", 6, "notes", "%d"),
    ("ok", 3, "ok", None),
    ("answer bytes", 12, "answer_bytes", "%d"),
    ("cpu ms", 8, "cpu_ms", "%.2f"),
    ("base cpu ms", 11, "base_cpu_ms", "%.2f"),
    ("ratio", 6, "ratio", "%.2f"),
    ("peak MiB", 8, "peak_mib", "%.1f"),
    ("base peak MiB", 13, "base_peak_mib", "%.1f"),
]
WINE_COLUMNS = [("wine ratio", 10, "wine_ratio", "%.2f")]
INSTRUCTION_COLUMNS = [
    ("M instr", 8, "instructions", "%.1f"),
    ("instr ratio", 11, "instr_ratio", "%.2f"),
]


def cell(row, key, pattern):
    value = row.get(key)
    if value is None:
        return "-"
    if pattern is None:
        return "yes" if value else "NO"
    if key == "instructions":
        value /= 1e6
    text = pattern % value
    # A Windows answer that differs from the Linux one in success is marked.
    if key == "wine_ratio" and row["wine_ok"] != row["ok"]:
        text += "!"
    return text


def print_line(cells, columns):
    print("  ".join(c.rjust(w) for c, (_, w, _, _) in zip(cells, columns)), flush=True)


def load_average():
    with open("/proc/loadavg") as f:
        return f.read().split()[0]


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


def mark_largest(rows):
    """Each program's largest job that it converts."""
    for program in {row["program"] for row in rows}:
        accepted = [row for row in rows if row["program"] == program and row["ok"]]
        for row in rows:
            if row["program"] == program:
                row["largest"] = bool(accepted) and row is max(accepted, key=lambda r: r["notes"])


def write_results(out_folder, machine, rows):
    rows = [{key: round(value, 4) if isinstance(value, float) else value
             for key, value in row.items()} for row in rows]
    with open(os.path.join(out_folder, "bench-results.json"), "w") as out:
        json.dump({"machine": machine, "rows": rows}, out, indent=1)
    keys = []
    for row in rows:
        keys += [key for key in row if key not in keys]
    with open(os.path.join(out_folder, "bench-results.csv"), "w", newline="") as out:
        writer = csv.DictWriter(out, fieldnames=keys)
        writer.writeheader()
        writer.writerows(rows)


def print_growth(rows):
    """Instructions per note between the accepted sizes: equal columns mean linear growth."""
    print("\ninstructions per note between melody sizes (linear growth: equal numbers)")
    for program in dict.fromkeys(row["program"] for row in rows):
        accepted = [r for r in rows if r["program"] == program and r["ok"]]
        steps = ["%d->%d: %.0f" % (a["notes"], b["notes"], (b["instructions"] - a["instructions"])
                                   / (b["notes"] - a["notes"]))
                 for a, b in zip(accepted, accepted[1:])]
        print("%10s  %s" % (program, "   ".join(steps)))


def main():
    bin_folder, jobs, out_folder = sys.argv[1:4]
    programs = sys.argv[4:]
    wine_bin = os.environ.get("WINE_BIN", "")
    count_instructions = os.environ.get("INSTRUCTIONS", "0") == "1"
    env = wine_env(wine_bin) if wine_bin else None
    setup = Setup(bin_folder, int(os.environ.get("RUNS", "11")), wine_bin, env)
    # Ended from outside, the script still stops the Wine server below.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("ended"))
    if env:
        # One Wine server for all the runs, so that each run pays only its own start.
        subprocess.run(["wineboot", "--init"], env=env, stdout=subprocess.DEVNULL,
                       stderr=setup.errors)
        subprocess.run(["wineserver", "-p"], env=env)
    try:
        measure(setup, jobs, out_folder, programs, count_instructions)
    finally:
        if env:
            subprocess.run(["wineserver", "-k"], env=env, stderr=subprocess.DEVNULL)


def measure(setup, jobs, out_folder, programs, count_instructions):
    started = time.monotonic()
    machine = {"date": datetime.datetime.now().isoformat(timespec="seconds"),
               "cores": os.cpu_count(), "load_average_start": load_average(),
               "runs": setup.runs, "jobs": jobs}
    print("%s, %d cores, load average %s at the start; %d runs of each program on each job"
          % (machine["date"], machine["cores"], machine["load_average_start"], setup.runs),
          flush=True)
    columns = COLUMNS + (WINE_COLUMNS if setup.wine_bin else []) + \
        (INSTRUCTION_COLUMNS if count_instructions else [])
    print_line([heading for heading, _, _, _ in columns], columns)
    rows = []
    for program in programs:
        folder = os.path.join(jobs, program)
        for size in job_sizes(folder):
            row = measure_linux(setup, program, folder, size, count_instructions)
            if setup.wine_bin:
                row.update(measure_wine(setup, program, folder, size))
            print_line([cell(row, key, pattern) for _, _, key, pattern in columns], columns)
            rows.append(row)
    mark_largest(rows)
    machine["load_average_end"] = load_average()
    machine["seconds"] = round(time.monotonic() - started)
    print("load average %s at the end; measured in %d s" % (machine["load_average_end"],
                                                           machine["seconds"]))
    print("cpu ms: median user + system CPU time of the run; peak MiB: the run's largest "
          "resident size")
    if setup.wine_bin:
        print("wine ratio: median wall times under Wine (a ! where the Windows answer's success "
              "differs)")
    if count_instructions:
        print_growth(rows)
    write_results(out_folder, machine, rows)
    print("\nwritten: %s/bench-results.csv and .json" % out_folder)


if __name__ == "__main__":
    main()
