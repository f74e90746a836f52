#!/usr/bin/env python3
"""Writes the starting corpora of the fuzz targets into corpus/<target>/ beside
this script: small configuration files, skin descriptions and bitmaps of
every kind the bitmap reader meets (palettes, run-length coding, bit
fields, top-down rows, the old 12-byte header, widths below 10, zero and
huge declared sizes, truncated data), and input recordings. Standard library only; the output is
the same on every run.

    tests/fuzz/make_corpus.py
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def bmp(width, height, bpp, rows=None, compression=0, palette=None, core=False,
        masks=None, data=None, declared_size=None):
    """A BMP file. rows: bytes per row without padding (bottom row first);
    data replaces the padded pixel data as a whole (for coded or cut data)."""
    if palette is None and bpp <= 8:
        palette = [(0, 0, 0), (255, 255, 255)] + [(i, 255 - i, i // 2) for i in range(2, min(1 << bpp, 16))]
    stride = ((abs(width) * bpp + 31) // 32) * 4
    if data is None:
        data = b"".join(r.ljust(stride, b"\0") for r in (rows or []))
    if core:
        info = struct.pack("<IHHHH", 12, width, height, 1, bpp)
        pal = b"".join(bytes((b, g, r)) for r, g, b in (palette or []))
    else:
        info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bpp, compression, len(data),
                           2835, 2835, len(palette or []), 0)
        pal = b"".join(bytes((b, g, r, 0)) for r, g, b in (palette or []))
        if masks:
            pal = struct.pack("<III", *masks) + pal
    offset = 14 + len(info) + len(pal)
    size = declared_size if declared_size is not None else offset + len(data)
    return struct.pack("<2sIHHI", b"BM", size, 0, 0, offset) + info + pal + data


def mono_rows(width, height, pixel):
    rows = []
    for y in range(height - 1, -1, -1):
        bits = [1 if pixel(x, y) else 0 for x in range(width)]
        row = bytearray((width + 7) // 8)
        for x, bit in enumerate(bits):
            row[x // 8] |= bit << (7 - x % 8)
        rows.append(bytes(row))
    return rows


def strip(width, height):
    """A one-bit digit strip: a frame in each of the ten cells."""
    cell = max(1, width // 10)
    return mono_rows(width, height, lambda x, y: x % cell in (1, cell - 2) or y in (1, height - 2))


BITMAPS = {
    "rgb24_3x2": bmp(3, 2, 24, [bytes(range(9)), bytes(range(9, 18))]),
    "rgb32_topdown_2x3": bmp(2, -3, 32, [bytes(range(i, i + 8)) for i in range(3)]),
    "bitfields16_4x4": bmp(4, 4, 16, [b"\x1f\xf8\xe0\x07\x00\x00\xff\xff"] * 4,
                           compression=3, masks=(0xF800, 0x07E0, 0x001F)),
    "pal8_10x16": bmp(10, 16, 8, [bytes((x + y) % 4 for x in range(10)) for y in range(16)],
                      palette=[(255, 255, 255), (0, 0, 0), (255, 0, 0), (0, 0, 255)]),
    # Indices past the end of a two-entry palette.
    "pal8_short_palette": bmp(16, 2, 8, [bytes(range(240, 256))] * 2, palette=[(1, 2, 3), (4, 5, 6)]),
    "pal4_width9": bmp(9, 16, 4, [b"\x01\x23\x45\x67\x80"] * 16),
    "mono_strip_100x16": bmp(100, 16, 1, strip(100, 16)),
    "mono_strip_205x20": bmp(205, 20, 1, strip(205, 20)),
    "mono_10x1": bmp(10, 1, 1, [b"\xa5\x40"]),
    "rle8_16x4": bmp(16, 4, 8, compression=1, data=bytes(
        [16, 1, 0, 0, 8, 2, 8, 3, 0, 0, 0, 3, 4, 5, 6, 0, 5, 9, 0, 0, 0, 1])),
    "rle4_8x4": bmp(8, 4, 4, compression=2, data=bytes(
        [8, 0x12, 0, 0, 0, 2, 2, 1, 4, 0x34, 0, 0, 0, 1])),
    "core_4x2": bmp(4, 2, 24, [bytes(range(12)), bytes(range(12, 24))], core=True),
    "core_pal1_8x2": bmp(8, 2, 1, [b"\xf0", b"\x0f"], core=True),
    "zero_width": bmp(0, 16, 24, []),
    "zero_height": bmp(16, 0, 24, []),
    "truncated_64x64": bmp(64, 64, 24, data=bytes(range(40))),
    "huge_declared_24": bmp(100000, 100000, 24, data=b"\xff" * 16),
    "huge_declared_rle8": bmp(30000, 30000, 8, compression=1, data=bytes([0, 1])),
    "large_rle8_600": bmp(600, 600, 8, compression=1, data=bytes([255, 1, 0, 1])),
    "wrong_offset": bmp(2, 2, 24, [b"\x10" * 6, b"\x20" * 6])[:10] + b"\xff\xff\x00\x00"
    + bmp(2, 2, 24, [b"\x10" * 6, b"\x20" * 6])[14:],
    "not_a_bitmap": b"GIF89a\x01\x00\x01\x00",
}

INI = {
    "plain.ini": b"[Setting]\nShowCount=500\nHideCount=$1F4\nWindowPos=0\nOnCtrl=1\n"
                 b"UseSkin=2\nSkinDir=/opt/murel/img/\nHideMode=1\nMouseDirection=3\n"
                 b"VolumeDistance=0x0A\nAlwaysShow=1\nLeft=-5\nTop=12\n",
    "crlf_bom.ini": b"\xef\xbb\xbf; comment\r\n[other]\r\nShowCount=1\r\n\r\n[ setting ]\r\n"
                    b"  showcount = ' 250 '\r\nSkinDir=\"/a b/\"\r\nUseHotKey=abc\r\n",
    "odd.ini": b"ShowCount=9\n[Setting\nHideCount=-1\nnoequals\n=empty\n[Setting]\n"
               b"HideCount=2\n[Setting]\nTop=4294967295\nLeft=$FFFFFFFF\n\n\n[tail]",
    "no_final_newline.ini": b"[Setting]\nVolumeDistance=-2147483648\nUseAlt=1",
    "lone_cr.ini": b"[Setting]\rShowCount=1\r\n\r",
    "long_value.ini": b"[Setting]\nSkinDir=" + b"x" * 2100 + b"\n",
}

# For the panel: extreme places and counts, hidden mode with every
# modifier, the right-hand corner, a skin folder that is not there.
PANEL = {
    "always_far.ini": b"[Setting]\nAlwaysShow=1\nLeft=2147483647\nTop=-2147483648\n",
    "hidden.ini": b"[Setting]\nHideMode=1\nOnCtrl=1\nUseShift=1\nUseAlt=1\nMouseDirection=1\n"
                  b"VolumeDistance=1\nShowCount=0\nHideCount=0\nShowValue=1\n",
    "right_corner.ini": b"[Setting]\nWindowPos=0\nShowCount=4294967295\nHideCount=0\n"
                        b"MouseDirection=-7\nVolumeDistance=-5\nUseHotKey=0\n",
    "skin_missing.ini": b"[Setting]\nUseSkin=1\nSkinDir=/nonexistent/murel/\nAlwaysShow=1\n"
                        b"Left=1900\nTop=1070\n",
}

DESCRIPTIONS = {
    "wide.ini": open(os.path.join(HERE, "..", "..", "skins", "Wide", "Setting.ini"), "rb").read(),
    "slate.ini": open(os.path.join(HERE, "..", "..", "skins", "Slate", "Setting.ini"), "rb").read(),
    "colours.ini": b"[Setting]\nStr_Vol_Color=ff0000\nStr_VolVal_Color=$0000FF\n"
                   b"Str_Mute_Color=0x00FF00\n",
    "extremes.ini": b"[Setting]\nExitButton=-1\nMeter_X=-2147483648\nMeter_Y=2147483647\n"
                    b"Str_Vol_Size=0\nStr_VolVal_Size=-3\nStr_Mute_Size=400\n"
                    b"Str_Vol_Font=\nStr_Vol_Caption=\xe3\x83\x9c\xe3\x83\xaa\xe3\x83\xa5\n"
                    b"Str_Mute_Color=FFFFFFFFF\nStr_VolVal_Color=000000000FF\n",
}


# Recordings for --replay-input: the hidden-mode test's own, and lines at the
# edges of what the reader takes (times at and past its end, a line cut
# short, comments, a description without events).
with open(os.path.join(HERE, "..", "hidemode", "recordings", "ctrl-travel-mute.yml"), "rb") as f:
    SESSION = f.read()
RECORDINGS = {
    "ctrl-travel-mute.yml": SESSION,
    "times_at_the_edges.yml": b"- [0, 0, 1, 29, 1]\n"
                              b"- [2147483647, 999999, 2, 0, 5]\n"
                              b"- [2147483648, 0, 2, 0, 5]\n"
                              b"- [9300000000000, 0, 1, 29, 0]\n"
                              b"- [9223372036854775807, 999999, 1, 29, 0]\n",
    "values_at_the_edges.yml": b"  - [1, 0, 2, 0, 2147483647] # EV_REL / REL_X\n"
                               b"  - [1, 0, 2, 0, 2147483647]\n"
                               b"  - [1, 1, 2, 1, -2147483648]\r\n"
                               b"  - [1, 2, 65535, 65535, -1]\n"
                               b"  - [1, 3, 1, 29, 2]\n",
    "cut_short.yml": b"devices:\n- node: /dev/input/event3\n  events:\n  - evdev:\n"
                     b"    - [  0, 100000,   1,  29,",
}


def write(folder, files):
    path = os.path.join(HERE, "corpus", folder)
    os.makedirs(path, exist_ok=True)
    for name, content in files.items():
        with open(os.path.join(path, name), "wb") as f:
            f.write(content)


def main():
    write("fuzz_ini", INI)
    write("fuzz_settings_panel", {**INI, **PANEL})
    write("fuzz_skin_description", DESCRIPTIONS)
    write("fuzz_digit_strip", {name + ".bmp": data for name, data in BITMAPS.items()})
    # The skin target's first byte picks the file: every bitmap as the
    # background, and each also as one of the other four.
    skin = {}
    for i, (name, data) in enumerate(BITMAPS.items()):
        skin["bg_" + name] = b"\0" + data
        skin["piece%d_%s" % (1 + i % 4, name)] = bytes([1 + i % 4]) + data
    write("fuzz_skin_bitmap", skin)
    write("fuzz_recording", RECORDINGS)


if __name__ == "__main__":
    main()
