#!/usr/bin/env python3
"""Checks that two builds of the nine converters give byte-identical answers.

Usage: tools/compare_answers.py OLD_BIN_DIR NEW_BIN_DIR [--cases N] [--seed S]
                                [--programs p1,p2] [--keep DIR] [--detail]

For each program (default all nine) it generates N cases (default 300) from the seed
(default 1): the program's example phone file from examples/, mutated (key texts, removed
keys, the program's own keys, the note limit, encodings, a missing file), and a job (note
counts from 0 to about 3000, odd tempos and note codes). Each case is run by the OLD and
the NEW program on fresh copies of the same exchange file, and the rewritten exchange
file, the exit status, standard output and error must be equal. Case i of a program is the
same for every --cases and --programs, so a failing case comes back with its number.

It prints one line per program: cases, differences, and how OLD answered (success records,
failure records, anything else); --detail adds a tally of OLD's failure messages. Every
differing case is kept under --keep (default: a new temporary folder, removed when nothing
differs) and the first five of each program are named: phone file, job.txt (the input),
about.txt (what the generator chose), and old/ and new/ with each answer, stdout, stderr
and exit status. To rerun one: copy job.txt to x.txt, then BIN_DIR/PROGRAM x.txt.
Exit status 0 when nothing differs, 1 when something does, 2 for a usage error.
"""
import argparse
import collections
import concurrent.futures
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import time

PROGRAMS = ["cellkeys_a", "cellkeys_b", "cellkeys_c", "cellkeys_d", "cellkeys_e",
            "phskeys_a", "phskeys_b", "phskeys_c", "phskeys_d"]
EXAMPLES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "examples")
WORKERS = 2
SHOWN_DIFFERENCES = 5
TIMEOUT_SECONDS = 60

NOTE_NAMES = ["kyufu", "c6s", "c6", "b5", "a5s", "a5", "g5s", "g5", "f5s", "f5", "e5", "d5s",
              "d5", "c5s", "c5", "b4", "a4s", "a4", "g4s", "g4", "f4s", "f4", "e4", "d4s", "d4",
              "c4s", "c4", "b3", "a3s", "a3", "g3s", "g3", "f3s", "f3", "e3", "d3s", "d3", "c3s",
              "c3"]
TAGS = ["1", "2", "2f", "4", "4f", "8", "8f", "16", "16f", "32"]

NOTE = "音符"
LIMIT = "音符最大数"
TEMPO = "テンポ"
MIDDLE = "中間文字"

# What each program reads besides the note keys.
PATTERN = {"cellkeys_a", "cellkeys_b", "cellkeys_c", "cellkeys_d"}
WITH_LIMIT = PATTERN | {"cellkeys_e", "phskeys_b", "phskeys_d"}
WITH_SCALE = {"phskeys_a", "phskeys_d"}
STEP_COUNT = {"phskeys_b": 10, "phskeys_c": 8}
WILD_PARTS = ["keys", "limit", "program", "job", "file"]

KEYS = ["[%d]" % d for d in range(10)] + ["[*]", "[#]", "[→]"] + ["[#%d]" % d for d in range(10)]
PIECES = KEYS + ["[#", "[#→]", "]", "[", "[+1]", " ", "  ", "\t", "音", "ド", "＃", "Ａ", "ｶ",
                 "　", "ソ", "表", "→", "non", "NON", "no", "n", "x", '"', "'", "=", ";", "[[",
                 "]]", "[ 1]", "[]", "[#0]"]
SHORT = ["[", "]", "1", "#", "ド", "音", "n", "[1", "1]", "[#", "#]", "ｶ", "＃", "x"]
# Characters without a Shift_JIS code, for files written as UTF-8 or UTF-16.
FOREIGN = ["é", "😀", "€", "ñ", "ü", "\u00a0"]
# Bytes that are no Shift_JIS character, for files written as Shift_JIS.
RAW_BYTES = ["85", "80", "a0", "fd", "81", "8120", "ff"]
PHONE_NAMES = ["phone.ini"] * 12 + ["電話.ini", "着信 a.ini", "ソ表.ini", "a,b.ini", "PHONE"]

NOTEMAX_WILD = ["0", "1", "2", "3", "5", "7", "8", "10", "16", "20", "64", "100", "-1", "-5",
                "-32768", "32767", "32768", "40000", "99999", "12.5", "13.5", "2.5", "non", "",
                "abc", "1e3", " 7 ", "7x", "0x10", "１０", "-0", "+5", "5.", ".5", "1,000"]
TEMPO_WILD = ["0", "0.0", "-120", "32767", "32768", "99999", "1e3", "fast", "", "120abc", "1.5",
              "0.001", "1e-9", "-0", "12.5", "13.5", "65535", "22.5", "１２０", " 120 ", "1,5"]
CODE_WILD = ["-1", "-18", "-17", "-32768", "702", "701", "700", "710", "32767", "32768",
             "40000", "abc", "1.5", "", " 7", "7 ", "+5", "0x1", "-0"]
STEP_VALUES = ["120", "112.5", "1 2 0", "\t1\t2 . 5 ", "- 5", "+7", "007", ".5", "5.", "1e2",
               "1 E - 2", "2e", "4ex", "1.2.3", "120bpm", "1,5", "0.000001", "1e308", "-0",
               "1e-400", "x120", "１２", "non", "", "   ", "e5", "1e20", "999999999999999.9"]
STEP_OVERFLOW = ["1e309", "-2e400", "1e99999999999999999999"]
SETTINGS = ["1", "16", "0", "5", "-3", "-4", "-2", "100", "123", "12.5", "13.5", "32767",
            "-32768", " 7 "]
LENGTHS = ["0.05", "0.85", "0", "1", "0.5", "-1.5", ".5", "7.", "+007", "-0", "0.000",
           "0.000000000000000000000000000000000000001", "123456789012345678901234567890123456",
           "1.23456789012345678901234567891", "9.99999999999999999999999999999", "0.3"]
NUMBER_WILD = ["non", "", "abc", "1e3", "1,5", ".", "+", "- 3", "3 4", "40000", "-40000"]


# ---- phone definition file: lines ["section", name], ["key", name, value], ["raw", text]


def read_example(program):
    with open(os.path.join(EXAMPLES, program, "phone.ini"), "rb") as f:
        text = f.read().decode("cp932")
    lines = []
    for line in text.splitlines():
        if line.startswith("[") and line.endswith("]"):
            lines.append(["section", line[1:-1]])
        elif "=" in line:
            name, value = line.split("=", 1)
            lines.append(["key", name, value])
        else:
            lines.append(["raw", line])
    return lines


def section_range(lines, section):
    """Index of the section's header and the index after its last line; (None, None) without."""
    for i, line in enumerate(lines):
        if line[0] == "section" and line[1] == section:
            end = i + 1
            while end < len(lines) and lines[end][0] != "section":
                end += 1
            return i, end
    return None, None


def set_key(lines, section, name, value):
    """Sets a key's value (None removes it), adding the key or the section where missing."""
    start, end = section_range(lines, section)
    if start is not None:
        for i in range(start + 1, end):
            if lines[i][0] == "key" and lines[i][1].lower() == name.lower():
                if value is None:
                    del lines[i]
                else:
                    lines[i][2] = value
                return
    if value is None:
        return
    if start is None:
        lines.append(["section", section])
        end = len(lines)
    lines.insert(end, ["key", name, value])


def remove_section(lines, section):
    start, end = section_range(lines, section)
    if start is not None:
        del lines[start:end]


def encode_text(text, encoding):
    """Text as bytes; in Shift_JIS, \\0hex\\0 stands for raw bytes (left out in the others)."""
    parts = text.split("\0")
    out = b""
    for i, part in enumerate(parts):
        if i % 2 == 0:
            out += part.encode(encoding)
        elif encoding == "cp932":
            out += bytes.fromhex(part)
    return out


def render_phone(lines, style):
    rows = []
    for line in lines:
        if line[0] == "section":
            rows.append("[%s]" % line[1])
        elif line[0] == "key":
            rows.append(line[1] + style["equals"].get(id(line), "=") + line[2])
        else:
            rows.append(line[1])
    text = style["newline"].join(rows) + (style["newline"] if style["final_newline"] else "")
    if style["encoding"] == "utf-8-bom":
        return b"\xef\xbb\xbf" + encode_text(text, "utf-8")
    if style["encoding"] == "utf-16le-bom":
        return b"\xff\xfe" + encode_text(text, "utf-16-le")
    if style["encoding"] == "utf-8":
        return encode_text(text, "utf-8")
    return encode_text(text, "cp932")


# ---- texts


def plausible_text(rng):
    sep = rng.choice([" ", " ", " ", ""])
    return sep.join(rng.choice(KEYS) for _ in range(rng.randint(1, 5)))


def long_text(rng, target):
    text = ""
    while len(text.encode("cp932", "replace")) < target:
        text += rng.choice(PIECES[:23] + ["音", "ド", "＃", " ", "ソ"])
    return text


def wild_text(rng, extra):
    """A key text from pieces: empty, very short, long (past 64 or 1024 bytes) or mixed."""
    r = rng.random()
    if r < 0.08:
        return ""
    if r < 0.18:
        return "".join(rng.choice(SHORT) for _ in range(rng.randint(1, 2)))
    if r < 0.26:
        return long_text(rng, rng.choice([rng.randint(58, 70), rng.randint(120, 300)]))
    if r < 0.29:
        return long_text(rng, rng.randint(1018, 1100))
    pool = PIECES + extra
    return "".join(rng.choice(pool) for _ in range(rng.randint(1, 10)))


def dressed(rng, text):
    """The text as a file may hold it: quoted, blanks around, or as it is."""
    r = rng.random()
    if r < 0.06:
        return '"%s"' % text
    if r < 0.09:
        return "'%s'" % text
    if r < 0.12:
        return " \t%s  " % text
    if r < 0.13:
        return '"%s' % text
    return text


def key_text(rng, tame, extra, allow_non):
    for _ in range(20):
        text = plausible_text(rng) if tame and rng.random() < 0.6 else wild_text(rng, extra)
        if allow_non or "non" not in text:
            return text
    return plausible_text(rng)


# ---- melody


def note_count(rng, tame, program):
    r = rng.random()
    if r < (0.0 if tame and program not in STEP_COUNT else 0.04):
        return 0
    if r < 0.10:
        return 1
    if r < 0.55:
        return rng.randint(2, 24)
    if r < 0.88:
        return rng.randint(25, 250)
    return rng.randint(251, 3000)


def melody(rng, n, lengths):
    """Codes with runs of one pitch and of one length, rests, steps and leaps."""
    if rng.random() < 0.3:
        pitches = [rng.randint(0, 38) for _ in range(rng.randint(1, 4))]
        lengths = [rng.choice(lengths) for _ in range(rng.randint(1, 2))]
    else:
        pitches = None
    rest = rng.choice([0.0, 0.05, 0.15, 0.4])
    pitch, length = rng.randint(1, 38), rng.choice(lengths)
    codes = []
    for _ in range(n):
        r = rng.random()
        if pitches:
            p = rng.choice(pitches)
        elif r < rest:
            p = 0
        elif r < rest + 0.3:
            p = pitch
        elif r < 0.85:
            p = min(38, max(1, pitch + rng.choice([-1, 1]) * rng.randint(1, 7)))
        else:
            p = rng.randint(1, 38)
        if p:
            pitch = p
        if rng.random() < 0.5:
            length = rng.choice(lengths)
        codes.append(p * 18 + length)
    return codes


def ensure_fine_length(rng, codes):
    if codes and not any(1 <= c % 18 <= 8 for c in codes):
        i = rng.randrange(len(codes))
        codes[i] = codes[i] // 18 * 18 + rng.randint(1, 8)


# ---- one case


class Case:
    def __init__(self, program, index, seed):
        self.program = program
        self.rng = random.Random("%s/%s/%d" % (seed, program, index))
        # A wild part of a case takes values that may fail; a tame part keeps to values the
        # program converts, so that the later steps of a run are reached too.
        self.wild = set()
        if self.rng.random() < 0.65:
            self.wild = set(self.rng.sample(WILD_PARTS, self.rng.choice([1, 1, 1, 2, 3])))
        self.about = ["%s case %d, seed %s, wild: %s" % (program, index, seed,
                                                          ", ".join(sorted(self.wild)) or "none")]

    def tame(self, part):
        return part not in self.wild

    def note(self, text):
        self.about.append(text)

    def build(self, folder):
        """Writes the phone file and job.txt into folder."""
        rng, program = self.rng, self.program
        n = note_count(rng, self.tame("job"), program)
        lengths = list(range(10))
        if program == "phskeys_c" and (self.tame("job") or rng.random() < 0.7):
            lengths = list(range(8))  # it refuses dotted sixteenths and thirty-seconds
        codes = melody(rng, n, lengths)
        if not self.tame("job") and rng.random() < 0.1:
            codes = [c // 18 * 18 + rng.choice([0, 9]) for c in codes]
            self.note("whole and thirty-second notes only")
        elif program not in STEP_COUNT:
            ensure_fine_length(rng, codes)
        lines = read_example(program)
        style = {"encoding": "cp932", "newline": "\r\n", "final_newline": True, "equals": {}}
        self.pick_encoding(style)
        extra = FOREIGN if style["encoding"] != "cp932" else ["\0%s\0" % rng.choice(RAW_BYTES)]
        long_values = self.mutate_note_keys(lines, codes, extra)
        self.mutate_program_keys(lines, n, extra)
        self.mutate_layout(lines, style)
        if long_values and n > 60:
            codes = codes[:60]
            n = len(codes)
        name = rng.choice(PHONE_NAMES)
        phone = os.path.join(folder, name)
        missing = 0.0 if self.tame("file") else rng.choice([0.0, 0.0, 0.3])
        if rng.random() < missing:
            self.note("phone file missing")
        elif rng.random() < missing / 5:
            os.mkdir(phone.encode("utf-8"))
            self.note("phone file is a folder")
        else:
            with open(phone.encode("utf-8"), "wb") as f:
                f.write(render_phone(lines, style))
        with open(os.path.join(folder, "job.txt"), "wb") as f:
            f.write(self.job(phone, n, codes))
        self.note("phone file %s, %s, %d notes" % (name, style["encoding"], n))
        with open(os.path.join(folder, "about.txt"), "w", encoding="utf-8") as f:
            f.write("\n".join(self.about) + "\n")

    def pick_encoding(self, style):
        r = self.rng.random()
        if r < 0.07:
            style["encoding"] = "utf-8-bom"
        elif r < 0.11:
            style["encoding"] = "utf-16le-bom"
        elif r < 0.13 and not self.tame("file"):
            style["encoding"] = "utf-8"
        r = self.rng.random()
        if r < 0.1:
            style["newline"] = "\n"
        elif r < 0.12:
            style["newline"] = "\r"
        style["final_newline"] = self.rng.random() < 0.9

    def mutate_note_keys(self, lines, codes, extra):
        rng = self.rng
        used = sorted({c for c in codes if 0 <= c <= 701 and c % 18 <= 9})
        tame = self.tame("keys")
        count = rng.choice([0, 1, 3, 8, 20, 60] if tame else [1, 3, 8, 20, 60, 200])
        # phskeys_a and phskeys_c convert a missing key like any text.
        allow_non = not tame or self.program in ("phskeys_a", "phskeys_c")
        long_values = False
        for _ in range(count):
            if used and rng.random() < 0.7:
                code = rng.choice(used)
            else:
                code = rng.randrange(39) * 18 + rng.randrange(10)
            name = NOTE_NAMES[code // 18] + TAGS[code % 18]
            if not tame and rng.random() < 0.1:
                set_key(lines, NOTE, name, None)
                continue
            text = key_text(rng, tame, extra, allow_non)
            long_values |= len(text) > 200
            set_key(lines, NOTE, name, dressed(rng, text))
        if rng.random() < 0.15:
            # One text for every key of some lengths: long runs of equal key texts.
            text = key_text(rng, tame, extra, allow_non)
            for tag in rng.sample(TAGS, rng.randint(1, 4)):
                for pitch in NOTE_NAMES:
                    set_key(lines, NOTE, pitch + tag, text)
            self.note("one text for several lengths: %r" % text)
        if not tame and rng.random() < 0.1:
            pitch = rng.choice(NOTE_NAMES)
            for tag in TAGS:
                set_key(lines, NOTE, pitch + tag, None)
            self.note("keys of %s removed" % pitch)
        self.note("%d note keys changed" % count)
        return long_values

    def mutate_layout(self, lines, style):
        rng = self.rng
        keys = [line for line in lines if line[0] == "key"]
        if rng.random() < 0.1:
            for line in rng.sample(keys, min(len(keys), 8)):
                line[1] = line[1].upper()
            self.note("key names in capitals")
        if rng.random() < 0.1:
            for line in rng.sample(keys, min(len(keys), 8)):
                style["equals"][id(line)] = rng.choice([" = ", "\t=", "= ", " ="])
            self.note("blanks around =")
        if rng.random() < 0.08:
            for _ in range(rng.randint(1, 5)):
                lines.insert(rng.randint(1, len(lines)),
                             ["raw", rng.choice(["", "; comment", "no equals sign", " [x]", "="])])
            self.note("comments, blank lines, lines without =")
        if not self.tame("file") and rng.random() < 0.2:
            copies = [list(line) for line in rng.sample(keys, min(len(keys), 5))]
            lines.append(["section", NOTE])
            for line in copies:
                line[2] = plausible_text(rng)
            lines.extend(copies)
            self.note("a second note section repeats keys")
        if not self.tame("file") and rng.random() < 0.1:
            start, _ = section_range(lines, NOTE)
            if start is not None:
                lines[start][1] = rng.choice([" 音符 ", "音符 ", "音 符"])
                self.note("note section header with blanks")

    def mutate_program_keys(self, lines, n, extra):
        program = self.program
        if program in PATTERN:
            self.mutate_key(lines, NOTE, "move_btn", self.any_text(extra, ["[→]", "[*]", "[#]"]))
        if program == "cellkeys_e":
            for name in ("harf_chg_btn", "oct_chg_btn"):
                self.mutate_key(lines, NOTE, name, self.any_text(extra, ["[#]", "[*]", "[5]"]))
            if not self.tame("keys") and self.rng.random() < 0.1:
                set_key(lines, NOTE, "kyufu16", None)
                self.note("kyufu16 removed")
        if program in WITH_LIMIT:
            self.mutate_notemax(lines, n)
        if program in WITH_SCALE:
            self.mutate_scale(lines)
        if program == "phskeys_a":
            for i in range(1, 11):
                self.mutate_key(lines, MIDDLE, "harf%d" % i,
                                self.any_text(extra, ["[メニュー]", "non", "NON", ""]), 0.3)
        if program in STEP_COUNT:
            self.mutate_steps(lines, STEP_COUNT[program])
        if program == "phskeys_b":
            self.mutate_key(lines, TEMPO, "infovalue",
                            ["value", "Value", "value ", "valuex", "No", "", "index"])
            self.mutate_key(lines, NOTE, "setlast", self.any_text(extra, ["[終了]", "", "x", "ab"]))

    def any_text(self, extra, common):
        rng = self.rng
        texts = list(common)
        for _ in range(3):
            texts.append(key_text(rng, False, extra, True))
        texts.append(long_text(rng, rng.randint(60, 70)))
        if rng.random() < 0.3:
            texts.append(long_text(rng, rng.randint(1018, 1030)))
        return texts

    def mutate_key(self, lines, section, name, choices, chance=0.5):
        rng = self.rng
        if rng.random() >= chance:
            return
        value = None if rng.random() < 0.15 else dressed(rng, rng.choice(choices))
        set_key(lines, section, name, value)
        self.note("%s/%s = %r" % (section, name, value))

    def mutate_notemax(self, lines, n):
        rng = self.rng
        if self.tame("limit"):
            value = rng.choice(["32767", "30000", "+20000", " 32000 ", "32766.5",
                                str(rng.randint(max(n * 8, 1), 32767))])
        elif rng.random() < 0.05:
            remove_section(lines, LIMIT)
            self.note("note limit section removed")
            return
        elif rng.random() < 0.1:
            value = None
        elif rng.random() < 0.5:
            value = rng.choice(NOTEMAX_WILD)
        else:
            value = str(rng.choice([rng.randint(1, n * 3 + 5), rng.randint(1, 32767), 32767]))
        set_key(lines, LIMIT, "notemax", value)
        self.note("notemax = %r" % value)

    def mutate_scale(self, lines):
        rng = self.rng
        if rng.random() < 0.4:
            return
        if not self.tame("program") and rng.random() < 0.1:
            remove_section(lines, TEMPO)
            self.note("tempo section removed")
            return
        low, high = rng.choice(SETTINGS), rng.choice(SETTINGS)
        low_length, high_length = rng.choice(LENGTHS), rng.choice(LENGTHS)
        values = [low, high, low_length, high_length]
        if not self.tame("program"):
            for i in range(4):
                if rng.random() < 0.15:
                    values[i] = None if rng.random() < 0.3 else rng.choice(NUMBER_WILD)
        names = ["tempolow", "tempohigh", "tempolow_length", "tempohigh_length"]
        for name, value in zip(names, values):
            set_key(lines, TEMPO, name, value)
        self.note("tempo scale %r" % values)

    def mutate_steps(self, lines, count):
        rng = self.rng
        r = rng.random()
        if r < 0.3:
            return
        if r < 0.35:
            remove_section(lines, TEMPO)
            self.note("tempo section removed")
            return
        steps = sorted(rng.randint(20, 250) for _ in range(count))
        if rng.random() < 0.3:
            rng.shuffle(steps)
        values = [str(s) for s in steps]
        for i in range(count):
            if rng.random() < 0.15:
                values[i] = None if rng.random() < 0.3 else rng.choice(STEP_VALUES)
        if not self.tame("program") and rng.random() < 0.2:
            values[rng.randrange(count)] = rng.choice(STEP_OVERFLOW)
        for i, value in enumerate(values):
            set_key(lines, TEMPO, "tempostep(%d)" % i, value)
        self.note("tempo steps %r" % values)

    def job(self, phone, n, codes):
        rng = self.rng
        tempo = str(rng.randint(30, 300)) if rng.random() < 0.85 else rng.choice(
            ["120.5", "60.25", "22.5", "100", "108", "1000"])
        count = str(n)
        first = "0"
        items = [str(c) for c in codes]
        if not self.tame("job"):
            tempo = self.maybe(0.2, TEMPO_WILD, tempo)
            count = self.maybe(0.05, ["3.0", "abc", "-1", "", " %d" % n, "%d.5" % n, "40000"],
                               count)
            first = self.maybe(0.05, ["5", "-1", "40000", "abc"], first)
            if items and rng.random() < 0.4:
                for _ in range(rng.randint(1, 3)):
                    items[rng.randrange(len(items))] = rng.choice(CODE_WILD + [
                        str(rng.randint(0, 38) * 18 + rng.randint(10, 17))])
            if items and rng.random() < 0.08:
                kept = rng.randrange(len(items))
                self.note("job cut after %d of %d codes" % (kept, n))
                items = items[:kept]
            if rng.random() < 0.05:
                items += ["0", "1", "junk"]
        self.note("tempo %r, count %r" % (tempo, count))
        path = '"%s"' % phone if rng.random() < 0.95 else phone
        if rng.random() < 0.03:
            path += " trailing"
        items = [path, count, tempo, first] + items
        return encode_text(self.join_items(items), "cp932")

    def maybe(self, chance, choices, value):
        return self.rng.choice(choices) if self.rng.random() < chance else value

    def join_items(self, items):
        rng = self.rng
        r = rng.random()
        if r < 0.75:
            seps = ["\r\n"]
        elif r < 0.83:
            seps = ["\n"]
        elif r < 0.86:
            seps = ["\r"]
        elif r < 0.94:
            seps = [","]
        else:
            seps = [",", "\r\n", "\n", ", ", ",\t", "\r"]
        text = ""
        for item in items:
            lead = " \t" if rng.random() < 0.02 else ""
            text += lead + item + rng.choice(seps)
        if rng.random() < 0.1:
            text = text[:-1] if text.endswith(("\n", ",", "\r")) else text
        if rng.random() < 0.01:
            self.note("job starts with a byte-order mark")
            text = "\0efbbbf\0" + text
        return text


# ---- running


def run(binary, case_folder, side):
    folder = os.path.join(case_folder, side)
    os.mkdir(folder)
    shutil.copyfile(os.path.join(case_folder, "job.txt"), os.path.join(folder, "job.txt"))
    try:
        done = subprocess.run([binary, "job.txt"], cwd=folder, capture_output=True,
                              timeout=TIMEOUT_SECONDS)
        status, stdout, stderr = done.returncode, done.stdout, done.stderr
    except subprocess.TimeoutExpired as e:
        status, stdout, stderr = "timeout", e.stdout or b"", e.stderr or b""
    try:
        with open(os.path.join(folder, "job.txt"), "rb") as f:
            answer = f.read()
    except OSError:
        answer = None
    return {"answer": answer, "status": status, "stdout": stdout, "stderr": stderr,
            "files": sorted(os.listdir(folder))}


def keep_outputs(case_folder, side, result):
    folder = os.path.join(case_folder, side)
    for name in ("stdout", "stderr"):
        with open(os.path.join(folder, name), "wb") as f:
            f.write(result[name])
    with open(os.path.join(folder, "exit"), "w") as f:
        f.write("%s\n" % result["status"])


def answer_kind(answer):
    if answer is None:
        return "other"
    if answer.startswith(b'"True\r\n"\r\n'):
        return "success"
    if answer.startswith(b"#FALSE#\r\n"):
        return "failure"
    return "other"


def failure_title(answer):
    """The failure message's first line, as UTF-8 text, numbers as N."""
    text = answer[len(b'#FALSE#\r\n"'):].decode("cp932", "replace")
    return re.sub("[0-9]+", "N", text.split("\r\n")[0])


def run_case(old, new, root, program, index, seed):
    folder = os.path.join(root, program, "%04d" % index)
    os.makedirs(folder)
    Case(program, index, seed).build(folder)
    old_result = run(os.path.join(old, program), folder, "old")
    new_result = run(os.path.join(new, program), folder, "new")
    differs = [k for k in ("answer", "status", "stdout", "stderr", "files")
               if old_result[k] != new_result[k]]
    kind = answer_kind(old_result["answer"])
    title = failure_title(old_result["answer"]) if kind == "failure" else kind
    if differs:
        keep_outputs(folder, "old", old_result)
        keep_outputs(folder, "new", new_result)
    else:
        shutil.rmtree(folder.encode("utf-8"))
    return index, differs, kind, title, folder


def compare_program(pool, args, root, program):
    futures = [pool.submit(run_case, args.old, args.new, root, program, i, args.seed)
               for i in range(args.cases)]
    results = sorted(f.result() for f in futures)
    kinds = collections.Counter(r[2] for r in results)
    differing = [r for r in results if r[1]]
    mix = "%d success, %d failure" % (kinds["success"], kinds["failure"])
    if kinds["other"]:
        mix += ", %d other" % kinds["other"]
    print("%-10s %5d cases %5d differences   old answers: %s"
          % (program, len(results), len(differing), mix), flush=True)
    for index, differs, _, _, folder in differing[:SHOWN_DIFFERENCES]:
        print("    case %d differs in %s: %s" % (index, ", ".join(differs), folder))
    if args.detail:
        for title, count in collections.Counter(r[3] for r in results).most_common():
            print("    %5d  %s" % (count, title))
    folder = os.path.join(root, program)
    if os.path.isdir(folder) and not os.listdir(folder):
        os.rmdir(folder)
    return len(differing)


def parse_args():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("old", metavar="OLD_BIN_DIR")
    parser.add_argument("new", metavar="NEW_BIN_DIR")
    parser.add_argument("--cases", type=int, default=300, metavar="N",
                        help="cases per program (300)")
    parser.add_argument("--seed", default="1", metavar="S", help="seed of the cases (1)")
    parser.add_argument("--programs", default=",".join(PROGRAMS), metavar="p1,p2",
                        help="programs to compare (all nine)")
    parser.add_argument("--keep", metavar="DIR",
                        help="folder for the differing cases (a new temporary one)")
    parser.add_argument("--detail", action="store_true",
                        help="tally OLD's failure messages per program")
    args = parser.parse_args()
    args.programs = [p for p in args.programs.split(",") if p]
    unknown = [p for p in args.programs if p not in PROGRAMS]
    if unknown:
        parser.error("unknown program: %s" % ", ".join(unknown))
    args.old, args.new = os.path.abspath(args.old), os.path.abspath(args.new)
    for folder in (args.old, args.new):
        for program in args.programs:
            if not os.access(os.path.join(folder, program), os.X_OK):
                parser.error("no program %s in %s" % (program, folder))
    return args


def usage_error(message):
    print("compare_answers: %s" % message, file=sys.stderr)
    sys.exit(2)


def main():
    args = parse_args()
    if args.keep:
        root = os.path.abspath(args.keep)
        os.makedirs(root, exist_ok=True)
    else:
        root = tempfile.mkdtemp(prefix="compare_answers.")
    try:
        root.encode("cp932")  # the jobs name their phone files by this path
    except UnicodeEncodeError:
        usage_error("the folder %s has no Shift_JIS name" % root)
    for program in args.programs:
        if os.path.exists(os.path.join(root, program)):
            usage_error("%s already holds %s" % (root, program))
    started = time.monotonic()
    differences = 0
    with concurrent.futures.ThreadPoolExecutor(WORKERS) as pool:
        for program in args.programs:
            differences += compare_program(pool, args, root, program)
    elapsed = time.monotonic() - started
    print("%d programs, %d cases each, %d differences, %.1f s"
          % (len(args.programs), args.cases, differences, elapsed))
    if differences:
        print("differing cases kept in %s" % root)
        return 1
    if not args.keep:
        shutil.rmtree(root)
    return 0


if __name__ == "__main__":
    sys.exit(main())
