#!/usr/bin/env python3
"""Builds the pinyin-initials table SMb.dll from the Unihan kMandarin readings.

The table has one character per two-byte GBK code: lead bytes 0x81..0xFE, each owning 191
consecutive positions for the trail bytes 0x40..0xFE (0x7F included, although GBK leaves it
unused). The character is the upper-case first letter of the first kMandarin reading of the
character with that code, or '0' where there is none. One line per lead byte, CR LF line ends,
GBK text (in fact plain ASCII), so that the Windows program's readers take it as well.
"""

import argparse
import bz2
import sys
import unicodedata

DEFAULT_READINGS = "/usr/share/unicode/Unihan_Readings.txt.bz2"
NO_INITIAL = "0"
LEAD_BYTES = range(0x81, 0xFF)
TRAIL_BYTES = range(0x40, 0xFF)


def read_initials(path):
    """Maps each code point with a kMandarin reading to the first letter of its first reading."""
    initials = {}
    with bz2.open(path, "rt", encoding="utf-8") as f:
        for line in f:
            if line.startswith("#"):
                continue
            fields = line.rstrip("\n").split("\t")
            if len(fields) < 3 or fields[1] != "kMandarin":
                continue
            reading = fields[2].split()[0]
            # Tone marks sit on the letter itself (ā, ō, ǹ, ḿ); the base letter is the initial.
            first = unicodedata.normalize("NFD", reading)[0].upper()
            if "A" <= first <= "Z":
                initials[int(fields[0][2:], 16)] = first
    return initials


def gbk_char(lead, trail):
    try:
        text = bytes([lead, trail]).decode("gbk")
    except UnicodeDecodeError:
        return None
    return text if len(text) == 1 else None


def build_table(initials):
    lines = []
    for lead in LEAD_BYTES:
        row = []
        for trail in TRAIL_BYTES:
            ch = gbk_char(lead, trail)
            row.append(initials.get(ord(ch), NO_INITIAL) if ch else NO_INITIAL)
        lines.append("".join(row))
    return lines


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--readings", default=DEFAULT_READINGS, help="Unihan_Readings.txt.bz2")
    parser.add_argument("--output", required=True, help="the table file to write, e.g. data/SMb.dll")
    args = parser.parse_args()

    lines = build_table(read_initials(args.readings))
    with open(args.output, "wb") as out:
        out.write("".join(line + "\r\n" for line in lines).encode("gbk"))
    letters = sum(1 for line in lines for ch in line if ch != NO_INITIAL)
    print(f"{args.output}: {len(lines)} lines, {letters} positions with an initial", file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
