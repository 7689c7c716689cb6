#!/usr/bin/env python3
"""Writes the example phone definition files and jobs in examples/ (Shift_JIS, CR LF).

Each handset gets a full phone definition file (every note key) with invented key texts,
and one short melody. Run from the repository root: python3 tools/make_examples.py
"""
import os

NOTE_NAMES = ["kyufu", "c6s", "c6", "b5", "a5s", "a5", "g5s", "g5", "f5s", "f5", "e5", "d5s",
              "d5", "c5s", "c5", "b4", "a4s", "a4", "g4s", "g4", "f4s", "f4", "e4", "d4s", "d4",
              "c4s", "c4", "b3", "a3s", "a3", "g3s", "g3", "f3s", "f3", "e3", "d3s", "d3", "c3s",
              "c3"]
TAGS = ["1", "2", "2f", "4", "4f", "8", "8f", "16", "16f", "32"]
LETTER_KEYS = {"c": "1", "d": "2", "e": "3", "f": "4", "g": "5", "a": "6", "b": "7"}

# A short tune: (pitch name, length tag); note code = pitch index * 18 + length index.
TUNE = [("c4", "4"), ("d4", "4"), ("e4", "8"), ("e4", "8"), ("kyufu", "8"), ("g4", "4f"),
        ("a4s", "16"), ("c5", "2")]


def code(name, tag):
    return NOTE_NAMES.index(name) * 18 + TAGS.index(tag)


def pitch_keys(name):
    """Invented presses for a pitch: letter key, sharp and octave marks."""
    if name == "kyufu":
        return "[0]"
    keys = "[%s]" % LETTER_KEYS[name[0]]
    if "s" in name:
        keys += " [#]"
    octave = int(name[-1]) if name[-1].isdigit() else int(name[1])
    return keys + " [*]" * (octave - 3)


def note_keys(name, tag, style):
    keys = pitch_keys(name)
    if style == "plain":
        return keys
    if style == "letter":
        return pitch_keys(name).split(" ")[0]
    if style == "length":
        return keys + " [%d]" % (TAGS.index(tag) % 8)
    if style == "phs":
        return keys + " [#%d]" % TAGS.index(tag)
    raise ValueError(style)


def profile(style, extra):
    lines = ["[音符]"]
    for name in NOTE_NAMES:
        for tag in TAGS:
            lines.append("%s%s=%s" % (name, tag, note_keys(name, tag, style)))
    lines += extra
    return "\r\n".join(lines) + "\r\n"


def job(tempo, tune=TUNE):
    items = ['"@DIR@/phone.ini"', str(len(tune)), str(tempo), "0"]
    items += [str(code(name, tag)) for name, tag in tune]
    return "\r\n".join(items) + "\r\n"


TEMPO_SCALE = ["[テンポ]", "tempolow=1", "tempohigh=16", "tempolow_length=0.05",
               "tempohigh_length=0.85"]
TEMPO_STEPS = ["[テンポ]"] + ["tempostep(%d)=%d" % (i, v) for i, v in
                             enumerate([60, 72, 84, 96, 108, 120, 132, 144, 160, 180])]

HANDSETS = {
    "cellkeys_a": profile("plain", ["move_btn=[→]", "[音符最大数]", "notemax=64"]),
    "cellkeys_b": profile("length", ["move_btn=[→]", "[音符最大数]", "notemax=64"]),
    "cellkeys_c": profile("length", ["move_btn=[→]", "[音符最大数]", "notemax=200"]),
    "cellkeys_d": profile("length", ["move_btn=[→]", "[音符最大数]", "notemax=200"]),
    "cellkeys_e": profile("letter", ["harf_chg_btn=[#]", "oct_chg_btn=[*]", "[音符最大数]",
                                    "notemax=200"]),
    "phskeys_a": profile("phs", TEMPO_SCALE + ["[中間文字]", "harf1=[メニュー]", "harf2=[決定]"]),
    "phskeys_b": profile("length", ["setlast=[終了]", "[音符最大数]", "notemax=100"] + TEMPO_STEPS +
                         ["infovalue=value"]),
    "phskeys_c": profile("plain", TEMPO_STEPS),
    "phskeys_d": profile("phs", ["[音符最大数]", "notemax=100"] + TEMPO_SCALE),
}


def main():
    for program, text in HANDSETS.items():
        folder = os.path.join("examples", program)
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "phone.ini"), "wb") as out:
            out.write(text.encode("cp932"))
        with open(os.path.join(folder, "job.txt"), "wb") as out:
            out.write(job(120).encode("cp932"))


if __name__ == "__main__":
    main()
