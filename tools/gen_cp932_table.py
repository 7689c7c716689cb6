#!/usr/bin/env python3
"""Generates frame/shift_jis_table.inc, the code page 932 tables of frame/shift_jis.cpp.

Usage: python3 tools/gen_cp932_table.py [output path]
The output path defaults to frame/shift_jis_table.inc in this script's repository.

Decoding comes from Python's cp932 codec, which decodes every byte sequence the way Windows
does, 0x80, 0xA0, 0xFD-0xFF and the user-defined rows F0-F9 included. Its encoder does not
pick the code Windows picks for characters that have several, so the encoding table is
derived from the decoding: the lowest code of a character wins, except that the NEC-selected
IBM extensions (rows ED and EE) are never produced.
"""

import pathlib
import sys

FIRST_TRAIL = 0x40
LAST_TRAIL = 0xFC
TRAIL_SLOTS = LAST_TRAIL - FIRST_TRAIL + 1
TRAILS = [t for t in range(FIRST_TRAIL, LAST_TRAIL + 1) if t != 0x7F]
LEADS = list(range(0x81, 0xA0)) + list(range(0xE0, 0xFD))
# A byte that does not decode comes out as U+DC00 + byte, in U+DC80..U+DCFF.
RESERVED_BASE = 0xDC00
NEVER_ENCODED_ROWS = (0xED, 0xEE)
# Windows gives these no code; a codec that decodes to them is not the one we want.
WITHOUT_CODE = (0x2016, 0x2212, 0x301C)


def decode(data):
    """The single character that `data` decodes to, or None."""
    try:
        text = data.decode("cp932")
    except UnicodeDecodeError:
        return None
    return ord(text) if len(text) == 1 else None


def single_byte_chars():
    chars = []
    for byte in range(256):
        char = decode(bytes([byte]))
        if char is None and byte < 0x80:
            sys.exit(f"byte {byte:02X} does not decode")
        chars.append(RESERVED_BASE + byte if char is None else char)
    return chars


def double_byte_chars():
    """Maps code (lead << 8 | trail) to its character."""
    chars = {}
    for lead in LEADS:
        for trail in TRAILS:
            char = decode(bytes([lead, trail]))
            if char is not None:
                chars[lead << 8 | trail] = char
    return chars


def encoding(singles, doubles):
    """Maps each character that decoding yields to the code Windows encodes it to."""
    codes = {}
    decoded = [(byte, char) for byte, char in enumerate(singles)
               if char != RESERVED_BASE + byte]
    decoded += sorted(doubles.items())
    for code, char in decoded:
        if char > 0xFFFF or 0xD800 <= char <= 0xDFFF:
            sys.exit(f"U+{char:04X} (from {code:X}) does not fit the tables")
        if code >> 8 in NEVER_ENCODED_ROWS:
            continue
        codes.setdefault(char, code)  # codes come in ascending order
    for code, char in doubles.items():
        if char not in codes:
            sys.exit(f"U+{char:04X} has no code outside rows ED and EE")
    for char in WITHOUT_CODE:
        if char in codes:
            sys.exit(f"U+{char:04X} decodes from {codes[char]:X}")
    return codes


def array_lines(values, width, per_line=16):
    for start in range(0, len(values), per_line):
        chunk = values[start:start + per_line]
        yield "    " + " ".join(f"0x{v:0{width}X}," for v in chunk)


def decode_tables(singles, doubles):
    # Row 0 is empty and serves every byte that starts no pair.
    used_leads = sorted({code >> 8 for code in doubles})
    lead_rows = [0] * 256
    for row, lead in enumerate(used_leads, start=1):
        lead_rows[lead] = row

    out = ["// The character of each byte on its own; U+DC00 + byte where it has none.",
           "constexpr char16_t kSingleByteChars[256] = {"]
    out += array_lines(singles, 4)
    out += ["};", "",
            "// The row of kDoubleByteChars for each lead byte; 0 for a byte that starts no pair.",
            "constexpr uint8_t kLeadRows[256] = {"]
    out += array_lines(lead_rows, 2)
    out += ["};", "",
            f"constexpr unsigned kFirstTrail = 0x{FIRST_TRAIL:02X};",
            f"constexpr unsigned kLastTrail = 0x{LAST_TRAIL:02X};",
            "",
            "// The character of each pair by [row][trail - kFirstTrail]; 0 for no pair.",
            f"constexpr char16_t kDoubleByteChars[{len(used_leads) + 1}][{TRAIL_SLOTS}] = {{",
            "    {},  // bytes that start no pair"]
    for lead in used_leads:
        row = [doubles.get(lead << 8 | (FIRST_TRAIL + i), 0) for i in range(TRAIL_SLOTS)]
        out.append(f"    {{  // lead 0x{lead:02X}")
        out += ["    " + line for line in array_lines(row, 4)]
        out.append("    },")
    out.append("};")
    return out


def encode_tables(codes):
    # Pages of 256 code points; page 0 is empty and serves the pages without any code.
    pages = [[0] * 256]
    page_rows = [0] * 256
    for high in range(256):
        page = [codes.get(high << 8 | low, 0) for low in range(256)]
        if any(page):
            page_rows[high] = len(pages)
            pages.append(page)

    out = ["// The page of kEncodePages for each high byte of a BMP code point; 0 for none.",
           "constexpr uint8_t kEncodePageRows[256] = {"]
    out += array_lines(page_rows, 2)
    out += ["};", "",
            "// The code of each character by [page][low byte]: one byte below 0x100, else",
            "// lead << 8 | trail; 0 where the character has no code.",
            f"constexpr uint16_t kEncodePages[{len(pages)}][256] = {{",
            "    {},  // code points without a code"]
    for high, row in enumerate(page_rows):
        if row:
            out.append(f"    {{  // U+{high:02X}00")
            out += ["    " + line for line in array_lines(pages[row], 4)]
            out.append("    },")
    out.append("};")
    return out


def main():
    repo = pathlib.Path(__file__).resolve().parent.parent
    target = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else repo / "frame/shift_jis_table.inc"
    singles = single_byte_chars()
    doubles = double_byte_chars()
    codes = encoding(singles, doubles)
    lines = [
        "// Generated by tools/gen_cp932_table.py from Python's cp932 codec; do not edit.",
        "// To regenerate: python3 tools/gen_cp932_table.py",
        "",
        "#include <cstdint>",
        "",
        "// clang-format off",
        "namespace frame::cp932 {",
        "",
    ]
    lines += decode_tables(singles, doubles)
    lines.append("")
    lines += encode_tables(codes)
    lines += ["", "}  // namespace frame::cp932", "// clang-format on", ""]
    with open(target, "w", encoding="ascii", newline="\n") as out:
        out.write("\n".join(lines))


if __name__ == "__main__":
    main()
