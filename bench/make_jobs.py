#!/usr/bin/env python3
"""Writes the benchmark's phone definition files and jobs (Shift_JIS, CR LF).

  bench/make_jobs.py OUT_FOLDER [WINDOWS_FOLDER]

For each program, OUT_FOLDER/<program>/ gets phone.ini (the full example file of
examples/<program>/, made to accept long melodies) and job_<notes>.txt for each melody size:
10, 1000 and 100000 notes, and the program's largest melody where it accepts fewer.
With WINDOWS_FOLDER (how the programs under Wine see OUT_FOLDER, e.g. Z:\\work\\...), the
jobs job_<notes>.win.txt name the phone definition file that way.

Every melody up to a program's largest is one it accepts, so each run does the whole conversion:
- the note limit is raised to 32767, the largest a phone definition file can give;
- where the limit counts marks inside the key texts, the key texts lose those marks
  (cellkeys_c, cellkeys_d count "]", cellkeys_e "[0" to "[7", phskeys_d "[#");
- each program gets only lengths it converts (cellkeys_a: lengths that take no note memory,
  phskeys_c: no dotted sixteenth or thirty-second);
- cellkeys_b and phskeys_b count every note against the limit: they refuse the melody of
  100000 notes, and their largest melody (job_32767.txt) has 32767 notes.
"""
import os
import re
import sys

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SIZES = [10, 1000, 100000]
NOTE_LIMIT = 32767
PITCHES = 39
ALL_LENGTHS = list(range(10))

# program: (lengths used, most notes accepted, rewrite of each note key's value)
HANDSETS = {
    "cellkeys_a": ([6, 7, 8, 9], None, None),
    "cellkeys_b": ([0, 1, 3, 5, 7, 9], NOTE_LIMIT, None),
    "cellkeys_c": (ALL_LENGTHS, None, lambda v: v.replace("]", ")")),
    "cellkeys_d": (ALL_LENGTHS, None, lambda v: v.replace("]", ")")),
    "cellkeys_e": (ALL_LENGTHS, None, lambda v: re.sub(r"\[([0-7])", r"[+\1", v)),
    "phskeys_a": (ALL_LENGTHS, None, None),
    "phskeys_b": (ALL_LENGTHS, NOTE_LIMIT, None),
    "phskeys_c": (list(range(8)), None, None),
    "phskeys_d": (ALL_LENGTHS, None, lambda v: v.replace("[#", "[+#")),
}

NOTE_KEY = re.compile(r"^(kyufu|[a-g][0-9]s?)(1|2f?|4f?|8f?|16f?|32)=")
SIXTEENTH = 7


def phone_definition(program, rewrite):
    with open(os.path.join(REPO, "examples", program, "phone.ini"), "rb") as source:
        lines = source.read().decode("cp932").split("\r\n")
    out = []
    for line in lines:
        if line.lower().startswith("notemax="):
            line = "notemax=%d" % NOTE_LIMIT
        elif rewrite and NOTE_KEY.match(line):
            key, value = line.split("=", 1)
            line = key + "=" + rewrite(value)
        out.append(line)
    return "\r\n".join(out)


def melody(lengths, count):
    """Note codes 1 to count, a fixed pseudo-random sequence; note 1 is a sixteenth, which every
    handset's finest-length check takes."""
    codes = []
    state = 12345
    for n in range(count):
        state = (state * 1103515245 + 12345) % 2**31
        pitch = (state >> 8) % PITCHES
        length = SIXTEENTH if n == 0 else lengths[(state >> 16) % len(lengths)]
        codes.append(pitch * 18 + length)
    return codes


def job(definition_path, codes):
    items = ['"%s"' % definition_path, str(len(codes)), "120", "0"] + [str(c) for c in codes]
    return ("\r\n".join(items) + "\r\n").encode("cp932")


def write(path, data):
    with open(path, "wb") as out:
        out.write(data)


def main():
    out_folder = os.path.abspath(sys.argv[1])
    windows_folder = sys.argv[2] if len(sys.argv) > 2 else None
    for program, (lengths, most, rewrite) in HANDSETS.items():
        folder = os.path.join(out_folder, program)
        os.makedirs(folder, exist_ok=True)
        write(os.path.join(folder, "phone.ini"), phone_definition(program, rewrite).encode("cp932"))
        sizes = SIZES + ([most] if most and most < max(SIZES) else [])
        for size in sizes:
            codes = melody(lengths, size)
            write(os.path.join(folder, "job_%d.txt" % size),
                  job(os.path.join(folder, "phone.ini"), codes))
            if windows_folder:
                path = windows_folder + "\\" + program + "\\phone.ini"
                write(os.path.join(folder, "job_%d.win.txt" % size), job(path, codes))


if __name__ == "__main__":
    main()
