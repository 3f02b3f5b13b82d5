#!/usr/bin/env python3
"""Writes the video BIOS's three character fonts as C++ table bodies:
python3 tools/font/make_fonts.py, which tools/font/make_fonts.sh runs.

  vga_/machine/font_8x8.inc   8 x 8, code page 437: misc-fixed 6x9 (public domain),
                              fitted to 8 rows, with the glyphs of glyphs_8x8.txt
  vga_/machine/font_8x14.inc  8 x 14, code page 437: Terminus Font ter-u14n (OFL 1.1)
  vga_/machine/font_8x16.inc  8 x 16, code page 437: Terminus Font ter-u16n (OFL 1.1)
  vga_/machine/font_8x16_licence.txt  the Terminus fonts' copyright notice and licence

Each table holds 256 glyphs, one byte a row, bit 7 the leftmost dot. The sources
are the Debian packages that tools/font/make_fonts.sh installs; README.md beside
this file says what they are and how the glyphs are chosen.
"""

import gzip
import hashlib
import re
import struct
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
HERE = Path(__file__).resolve().parent
MACHINE = ROOT / "vga_" / "machine"
KEY_MAPPING = ROOT / "vga_" / "machine" / "code_page_437.cpp"
DRAWN_8X8 = HERE / "glyphs_8x8.txt"

FONTS = "/usr/share/fonts/X11/misc/"
# misc-fixed 6x9, package xfonts-base 1:1.0.5+nmu1.
FIXED_6X9 = (FONTS + "6x9.pcf.gz", "c7d0a0d0e54bb1e8f6371da707f434a2d6b52120a85cac2caf1588d00ee8724f")
# Terminus Font 4.48, 14 and 16 rows, normal weight, package xfonts-terminus 4.48-3.1.
TERMINUS_14 = (FONTS + "ter-u14n_unicode.pcf.gz", "231f327e54ddd075b76d70e5db6fe8d4fba2c7956453b7c81c478b9d46d2b999")
TERMINUS_16 = (FONTS + "ter-u16n_unicode.pcf.gz", "8b747d59a2919e657504ce95faa58b6351e0d93ebdc4b89515ce9aa3e79f4a87")
TERMINUS_COPYRIGHT = "/usr/share/doc/xfonts-terminus/copyright"

# Code page 437's graphic characters 01h-1Fh and 7Fh as Unicode; 00h is blank.
LOW_GRAPHICS = [
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
]
HOUSE = 0x2302
# NUL, space and the no-break space show nothing, whatever a source font draws there.
BLANK = (0x00, 0x20, 0xFF)


def fail(message):
    sys.exit("make_fonts: " + message)


def code_page_437():
    """The Unicode character of each of the 256 codes; 80h-FFh come from the window's table."""
    source = KEY_MAPPING.read_text()
    match = re.search(r"code_page_437 = \{(.*?)\};", source, re.S)
    if not match:
        fail(f"{KEY_MAPPING}: no code_page_437 table")
    upper = [int(value, 16) for value in re.findall(r"0x[0-9A-Fa-f]+", match.group(1))]
    if len(upper) != 128:
        fail(f"{KEY_MAPPING}: code_page_437 has {len(upper)} entries, not 128")
    return LOW_GRAPHICS + list(range(0x20, 0x7F)) + [HOUSE] + upper


def read_checked(source):
    path, sha256 = source
    try:
        data = Path(path).read_bytes()
    except OSError as error:
        fail(f"{path}: {error.strerror} (tools/font/make_fonts.sh installs it)")
    if hashlib.sha256(data).hexdigest() != sha256:
        fail(f"{path}: not the file these tables were made from (sha256 differs); see README.md")
    return gzip.decompress(data)


class PcfFont:
    """The glyphs of an X11 PCF font, by Unicode character, with the font's ascent."""

    PROPERTIES, ACCELERATORS, METRICS, BITMAPS, ENCODINGS, BDF_ACCELERATORS = 1, 2, 4, 8, 32, 256

    def __init__(self, data):
        if data[:4] != b"\x01fcp":
            fail("not a PCF font")
        (count,) = struct.unpack_from("<i", data, 4)
        self.data = data
        self.tables = {}
        for index in range(count):
            kind, layout, _, offset = struct.unpack_from("<iiii", data, 8 + 16 * index)
            self.tables[kind] = (layout, offset)
        self.metrics = self._read_metrics()
        self.bitmaps = self._read_bitmaps()
        self.glyph_of = self._read_encodings()
        self.ascent = self._read_ascent()
        self.properties = self._read_properties()

    def _table(self, kind):
        layout, offset = self.tables[kind]
        # Each table repeats its layout word; bit 2 is big-endian byte order.
        return layout, offset + 4, ">" if layout & 4 else "<"

    def _read_metrics(self):
        layout, offset, order = self._table(self.METRICS)
        metrics = []
        if layout & 0x100:
            (count,) = struct.unpack_from(order + "h", self.data, offset)
            for index in range(count):
                start = offset + 2 + 5 * index
                metrics.append(tuple(byte - 0x80 for byte in self.data[start:start + 5]))
        else:
            (count,) = struct.unpack_from(order + "i", self.data, offset)
            for index in range(count):
                metrics.append(struct.unpack_from(order + "5h", self.data, offset + 4 + 12 * index))
        return metrics

    def _read_bitmaps(self):
        layout, offset, order = self._table(self.BITMAPS)
        (count,) = struct.unpack_from(order + "i", self.data, offset)
        starts = struct.unpack_from(order + f"{count}i", self.data, offset + 4)
        sizes = struct.unpack_from(order + "4i", self.data, offset + 4 + 4 * count)
        bits = self.data[offset + 20 + 4 * count:][:sizes[layout & 3]]
        row_pad = 1 << (layout & 3)
        leftmost_high = bool(layout & 8)
        if (layout >> 4) & 3 and bool(layout & 4) != leftmost_high:
            fail("PCF bitmaps with swapped scan units are not read")
        glyphs = []
        for start, (left, right, _, ascent, descent) in zip(starts, self.metrics):
            width = right - left
            stride = (width + 8 * row_pad - 1) // (8 * row_pad) * row_pad
            rows = []
            for y in range(ascent + descent):
                row = bits[start + y * stride:start + (y + 1) * stride]
                rows.append([(row[x // 8] >> (7 - x % 8 if leftmost_high else x % 8)) & 1 for x in range(width)])
            glyphs.append(rows)
        return glyphs

    def _read_encodings(self):
        _, offset, order = self._table(self.ENCODINGS)
        low_first, low_last, high_first, high_last, _ = struct.unpack_from(order + "5h", self.data, offset)
        span = low_last - low_first + 1
        glyph_of = {}
        for high in range(high_first, high_last + 1):
            for low in range(low_first, low_last + 1):
                position = offset + 10 + 2 * ((high - high_first) * span + low - low_first)
                (index,) = struct.unpack_from(order + "H", self.data, position)
                if index != 0xFFFF:
                    glyph_of[high << 8 | low] = index
        return glyph_of

    def _read_ascent(self):
        kind = self.BDF_ACCELERATORS if self.BDF_ACCELERATORS in self.tables else self.ACCELERATORS
        _, offset, order = self._table(kind)
        (ascent,) = struct.unpack_from(order + "i", self.data, offset + 8)
        return ascent

    def _read_properties(self):
        _, offset, order = self._table(self.PROPERTIES)
        (count,) = struct.unpack_from(order + "i", self.data, offset)
        entries = [struct.unpack_from(order + "iBi", self.data, offset + 4 + 9 * index) for index in range(count)]
        strings_at = offset + 4 + 9 * count + ((4 - (count & 3)) & 3) + 4

        def string(at):
            start = strings_at + at
            return self.data[start:self.data.index(b"\0", start)].decode("latin-1")

        return {string(name): string(value) if is_string else value for name, is_string, value in entries}

    def cell(self, character, width, height):
        """The glyph of character on a width x height cell, baseline under row ascent - 1."""
        if character not in self.glyph_of:
            return None
        index = self.glyph_of[character]
        left, _, _, ascent, _ = self.metrics[index]
        cell = [[0] * width for _ in range(height)]
        for y, row in enumerate(self.bitmaps[index]):
            for x, dot in enumerate(row):
                if dot:
                    cell_x, cell_y = left + x, self.ascent - ascent + y
                    if not (0 <= cell_x < width and 0 <= cell_y < height):
                        fail(f"U+{character:04X} does not fit a {width} x {height} cell")
                    cell[cell_y][cell_x] = 1
        return cell


def terminus_font(characters, terminus, height):
    glyphs = []
    for code, character in enumerate(characters):
        cell = terminus.cell(character, 8, height)
        if cell is None:
            fail(f"Terminus has no glyph for {code:02X}h (U+{character:04X})")
        glyphs.append(blank(height) if code in BLANK else cell)
    return glyphs


def read_drawn_8x8(characters):
    """glyphs_8x8.txt: per code, either a drawn grid or which row of the 6x9 glyph to leave out."""
    drawn, rows_left_out = {}, {}
    lines = [line.rstrip() for line in DRAWN_8X8.read_text(encoding="utf-8").splitlines()]
    lines = [line for line in lines if line and not line.startswith(";")]
    position = 0
    while position < len(lines):
        header = re.fullmatch(r"([0-9A-F]{2}) (\S)(?: without row ([0-8]))?", lines[position])
        if not header:
            fail(f"{DRAWN_8X8.name}: expected a header like 'B3 │', found {lines[position]!r}")
        code = int(header.group(1), 16)
        if chr(characters[code]) != header.group(2):
            fail(f"{DRAWN_8X8.name}: {code:02X}h is {chr(characters[code])}, not {header.group(2)}")
        if code in drawn or code in rows_left_out:
            fail(f"{DRAWN_8X8.name}: {code:02X}h appears twice")
        position += 1
        if header.group(3) is not None:
            rows_left_out[code] = int(header.group(3))
            continue
        grid = lines[position:position + 8]
        if len(grid) != 8 or any(not re.fullmatch(r"[.#]{8}", row) for row in grid):
            fail(f"{DRAWN_8X8.name}: {code:02X}h needs 8 rows of 8 '.' or '#'")
        drawn[code] = [[1 if dot == "#" else 0 for dot in row] for row in grid]
        position += 8
    return drawn, rows_left_out


def font_8x8(characters, fixed):
    """A 6x9 glyph (5 dots and a gap wide, baseline under row 6) moves one column right, so
    that its middle meets the line drawing's column 3, and loses one of its 9 rows: the top
    one when blank, else the first blank row under an accent; glyphs_8x8.txt names the row
    where neither fits, or draws the glyph."""
    drawn, rows_left_out = read_drawn_8x8(characters)
    glyphs = []
    for code, character in enumerate(characters):
        if code in BLANK:
            glyphs.append(blank(8))
            continue
        if code in drawn:
            glyphs.append(drawn[code])
            continue
        cell = fixed.cell(character, 6, 9)
        if cell is None:
            fail(f"6x9 has no glyph for {code:02X}h (U+{character:04X}); draw it in {DRAWN_8X8.name}")
        if code in rows_left_out:
            left_out = rows_left_out[code]
        elif not any(cell[0]):
            left_out = 0
        else:
            gaps = [row for row in range(1, 7) if not any(cell[row])]
            if not gaps:
                fail(f"{code:02X}h (U+{character:04X}) fills 7 rows of 6x9; say in {DRAWN_8X8.name} what to do")
            left_out = gaps[0]
        glyphs.append([[0] + row + [0] for index, row in enumerate(cell) if index != left_out])
    return glyphs


def blank(height):
    return [[0] * 8 for _ in range(height)]


def row_byte(row):
    return sum(dot << (7 - x) for x, dot in enumerate(row))


def write_table(path, glyphs, characters, about):
    lines = [f"// {line}" for line in about]
    lines.append("// Generated by tools/font/make_fonts.py: one glyph a line, one byte a row, bit 7 the leftmost dot.")
    for code, (glyph, character) in enumerate(zip(glyphs, characters)):
        values = ", ".join(f"0x{row_byte(row):02X}" for row in glyph)
        lines.append(f"{values},  // {code:02X} U+{character:04X}")
    path.write_text("\n".join(lines) + "\n")


def write_licence(path, terminus_14, terminus_16):
    text = Path(TERMINUS_COPYRIGHT).read_text()
    start = text.find("Terminus Font is licensed")
    end = text.find("=====", start)
    if start < 0 or end < 0:
        fail(f"{TERMINUS_COPYRIGHT}: the licence is not where it was")
    path.write_text(
        "The 8 x 16 font in font_8x16.inc is a modified version of Terminus Font 4.48\n"
        f"(ter-u16n, \"{terminus_16.properties.get('COPYRIGHT', '')}\"), and the 8 x 14 font\n"
        f"in font_8x14.inc one of its 14-row size (ter-u14n, \"{terminus_14.properties.get('COPYRIGHT', '')}\"):\n"
        "their glyphs are rearranged in code page 437 order and those of 00h, 20h and\n"
        "FFh left blank. They are not Terminus Font and are not named so. Terminus Font's\n"
        "copyright notice and licence follow.\n\n"
        + text[start:end].rstrip() + "\n"
    )


def main():
    characters = code_page_437()
    fixed = PcfFont(read_checked(FIXED_6X9))
    terminus_14 = PcfFont(read_checked(TERMINUS_14))
    terminus_16 = PcfFont(read_checked(TERMINUS_16))
    write_table(MACHINE / "font_8x8.inc", font_8x8(characters, fixed), characters, [
        "8 x 8 font of code page 437: misc-fixed 6x9 (\"Public domain font.  Share and enjoy.\"),",
        "fitted to 8 rows, and the glyphs drawn in tools/font/glyphs_8x8.txt.",
    ])
    write_table(MACHINE / "font_8x14.inc", terminus_font(characters, terminus_14, 14), characters, [
        "8 x 14 font of code page 437, from Terminus Font 4.48 (ter-u14n).",
        "Copyright (c) 2010-2014 Dimitar Toshkov Zhekov, with Reserved Font Name \"Terminus Font\".",
        "Licensed under the SIL Open Font License, Version 1.1: see font_8x16_licence.txt.",
    ])
    write_table(MACHINE / "font_8x16.inc", terminus_font(characters, terminus_16, 16), characters, [
        "8 x 16 font of code page 437, from Terminus Font 4.48 (ter-u16n).",
        "Copyright (c) 2010-2014 Dimitar Toshkov Zhekov, with Reserved Font Name \"Terminus Font\".",
        "Licensed under the SIL Open Font License, Version 1.1: see font_8x16_licence.txt.",
    ])
    write_licence(MACHINE / "font_8x16_licence.txt", terminus_14, terminus_16)


if __name__ == "__main__":
    if sys.argv[1:2] in (["-h"], ["--help"]):
        print(__doc__.strip())
        sys.exit(0)
    main()
