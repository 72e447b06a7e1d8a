#!/usr/bin/python3
"""Builds the game's embedded font and its user-area table.

The font is Noto Sans Mono CJK SC (Debian's fonts-noto-cjk) cut down to the characters the
game's texts use and renamed "Velmor SC"; the user-area table says which real character
each code of code page 932's user-defined area (U+E000 up) stands for.

Output: the font file, a C++ source holding its bytes, and a C++ source holding the table.
Runs under /usr/bin/python3, whose fontTools is Debian's python3-fonttools.
"""
import argparse
import io
import sys

from fontTools import subset
from fontTools.ttLib import TTCollection, TTFont

USER_AREA_SIZE = 792
FAMILY = "Velmor SC"
POSTSCRIPT = "VelmorSC-Regular"


def read_text(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read()


def user_area_characters(path):
    """One character per entry, in order; blank lines and lines starting with '#' skipped."""
    chars = []
    for line in read_text(path).splitlines():
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        for ch in line:
            if not ch.isspace():
                chars.append(ch)
    if len(chars) > USER_AREA_SIZE:
        sys.exit(f"{path}: {len(chars)} characters, the user area holds {USER_AREA_SIZE}")
    if any(ord(ch) > 0xFFFF for ch in chars):
        sys.exit(f"{path}: characters beyond the Basic Multilingual Plane cannot be shown")
    return chars


def in_code_page(ch):
    try:
        ch.encode("cp932")
        return True
    except UnicodeEncodeError:
        return False


def extend_user_area(user_area, paths):
    """The listed table plus every character of the texts that code page 932 lacks and the
    table does not hold yet, in order of first use (files in the order given), so the codes
    already listed keep their meaning."""
    table = list(user_area)
    known = set(table)
    for path in paths or []:
        for ch in read_text(path):
            if ord(ch) <= 0x7F or ch in known or ch == "\ufeff" or 0xE000 <= ord(ch) <= 0xF8FF:
                continue
            if ord(ch) > 0xFFFF or in_code_page(ch):
                continue
            known.add(ch)
            table.append(ch)
    if len(table) > USER_AREA_SIZE:
        sys.exit(f"the texts need {len(table)} user-area codes, the user area holds {USER_AREA_SIZE}")
    return table


def append_to_list(path, listed, table):
    """Writes the characters the texts added at the end of the user-area list."""
    added = table[len(listed):]
    if not added:
        return
    with open(path, "a", encoding="utf-8") as f:
        for i in range(0, len(added), 60):
            f.write("".join(added[i:i + 60]) + "\n")


def wanted_characters(args, user_area):
    chars = set(chr(c) for c in range(0x20, 0x7F))
    # Half-width katakana: single bytes of code page 932 that any text may hold.
    chars.update(chr(c) for c in range(0xFF61, 0xFFA0))
    # What undecodable bytes turn into.
    chars.add("\u30fb")
    # The ideographic space, the blank of full-width text.
    chars.add("\u3000")
    chars.update(user_area)
    for path in args.chars or []:
        chars.update(ch for ch in read_text(path) if ch not in "\r\n\t")
    for path in args.sources or []:
        chars.update(ch for ch in read_text(path) if ord(ch) > 0x7F)
    chars.discard("\ufeff")
    return sorted(ch for ch in chars if ord(ch) <= 0xFFFF and not (0xE000 <= ord(ch) <= 0xF8FF))


def rename(font):
    names = {1: FAMILY, 3: f"{POSTSCRIPT};subset", 4: FAMILY, 6: POSTSCRIPT}
    table = font["name"]
    for record in list(table.names):
        if record.nameID in (16, 17, 21, 22):
            table.removeNames(nameID=record.nameID)
    for name_id, value in names.items():
        table.removeNames(nameID=name_id)
        table.setName(value, name_id, 3, 1, 0x409)
        table.setName(value, name_id, 1, 0, 0)
    table.setName("Regular", 2, 3, 1, 0x409)
    table.setName("Regular", 2, 1, 0, 0)
    if "CFF " in font:
        cff = font["CFF "].cff
        top = cff.topDictIndex[0]
        cff.fontNames = [POSTSCRIPT]
        for key, value in (("FamilyName", FAMILY), ("FullName", FAMILY)):
            if hasattr(top, key) or key in top.rawDict:
                setattr(top, key, value)


class ChangedOnly:
    """Writes a text file only when its content changes, so the build does not redo the
    steps behind it when a source gained no new character."""

    def __init__(self, path):
        self.path = path
        self.parts = []

    def __enter__(self):
        return self

    def write(self, text):
        self.parts.append(text)

    def __exit__(self, *exc):
        if exc[0] is not None:
            return False
        text = "".join(self.parts)
        try:
            with open(self.path, encoding="ascii") as f:
                if f.read() == text:
                    return False
        except OSError:
            pass
        with open(self.path, "w", encoding="ascii") as f:
            f.write(text)
        return False


def write_bytes_source(path, data):
    with ChangedOnly(path) as out:
        out.write("// Generated by tools/font/make_font.py: the embedded font \"Velmor SC\".\n")
        out.write("#include <cstddef>\n#include <cstdint>\n\n")
        out.write("namespace platform {\n\n")
        out.write(f"extern const uint8_t kEmbeddedFontData[{len(data)}];\n")
        out.write(f"const uint8_t kEmbeddedFontData[{len(data)}] = {{\n")
        for i in range(0, len(data), 24):
            out.write(",".join(str(b) for b in data[i:i + 24]))
            out.write(",\n")
        out.write("};\n")
        out.write(f"extern const size_t kEmbeddedFontSize;\nconst size_t kEmbeddedFontSize = {len(data)};\n\n")
        out.write("}  // namespace platform\n")


def write_table_source(path, user_area):
    entries = [ord(ch) for ch in user_area]
    entries += [0xE000 + i for i in range(len(entries), USER_AREA_SIZE)]
    with ChangedOnly(path) as out:
        out.write("// Generated by tools/font/make_font.py from the user-area list.\n")
        out.write("namespace platform {\n\n")
        out.write(f"extern const char16_t kUserAreaTable[{USER_AREA_SIZE}];\n")
        out.write(f"extern const int kUserAreaAssigned;\nconst int kUserAreaAssigned = {len(user_area)};\n")
        out.write(f"const char16_t kUserAreaTable[{USER_AREA_SIZE}] = {{\n")
        for i in range(0, len(entries), 12):
            out.write(", ".join(f"0x{e:04X}" for e in entries[i:i + 12]))
            out.write(",\n")
        out.write("};\n\n}  // namespace platform\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--collection", required=True, help="NotoSansCJK-Regular.ttc")
    parser.add_argument("--face", default="Noto Sans Mono CJK SC", help="family to take from it")
    parser.add_argument("--user-area", required=True)
    parser.add_argument("--chars", nargs="*", help="UTF-8 files: every character is kept")
    parser.add_argument("--sources", nargs="*", help="UTF-8 files: every non-ASCII character is kept")
    parser.add_argument("--user-area-sources", nargs="*",
                        help="UTF-8 texts whose characters outside code page 932 join the table")
    parser.add_argument("--append-user-area", action="store_true",
                        help="write the characters the texts add into the --user-area list and stop")
    parser.add_argument("--out-font")
    parser.add_argument("--out-font-source")
    parser.add_argument("--out-table-source")
    args = parser.parse_args()

    listed = user_area_characters(args.user_area)
    user_area = extend_user_area(listed, args.user_area_sources)
    if args.append_user_area:
        append_to_list(args.user_area, listed, user_area)
        print(f"make_font: {len(user_area) - len(listed)} characters appended to {args.user_area}")
        return
    if not (args.out_font and args.out_font_source and args.out_table_source):
        sys.exit("make_font: --out-font, --out-font-source and --out-table-source are needed")
    chars = wanted_characters(args, user_area)

    number = None
    collection = TTCollection(args.collection, lazy=True)
    for i, face in enumerate(collection.fonts):
        if face["name"].getDebugName(1) == args.face:
            number = i
            break
    del collection
    if number is None:
        sys.exit(f"{args.collection}: no face named {args.face}")

    font = TTFont(args.collection, fontNumber=number, lazy=True)
    cmap = font.getBestCmap()
    missing = [ch for ch in chars if ord(ch) not in cmap]
    if missing:
        print(f"make_font: {len(missing)} characters have no glyph: {''.join(missing[:40])}",
              file=sys.stderr)
    options = subset.Options()
    options.layout_features = ["*"]
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.notdef_outline = True
    options.recalc_bounds = True
    subsetter = subset.Subsetter(options)
    subsetter.populate(text="".join(chars))
    subsetter.subset(font)
    rename(font)
    buffer = io.BytesIO()
    font.save(buffer)
    data = buffer.getvalue()
    try:
        with open(args.out_font, "rb") as f:
            same = f.read() == data
    except OSError:
        same = False
    if not same:
        with open(args.out_font, "wb") as f:
            f.write(data)
    write_bytes_source(args.out_font_source, data)
    write_table_source(args.out_table_source, user_area)


if __name__ == "__main__":
    main()
