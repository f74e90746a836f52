#!/usr/bin/env python3
"""Writes the two sample skins under skins/: "Slate" (the built-in size,
256 x 78, other colours and places) and "Wide" (320 x 96, a longer meter).
Each is a Setting.ini and five 24-bit bitmaps. Standard library only;
the output is the same on every run.

    scripts/make-sample-skins.py [OUTPUT_FOLDER]   (default: skins/ of the repository)
"""
import os
import struct
import sys


def write_bmp(path, width, height, pixel):
    """A bottom-up 24-bit BMP; pixel(x, y) gives (r, g, b), y = 0 at the top."""
    stride = (width * 3 + 3) & ~3
    body = bytearray()
    for y in range(height - 1, -1, -1):
        row = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        row += b"\0" * (stride - len(row))
        body += row
    header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(body), 0, 0, 14 + 40)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(body), 3780, 3780, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + body)


def mix(a, b, t):
    return tuple(round(p + (q - p) * t) for p, q in zip(a, b))


def background(width, height, top, bottom, frame, inner):
    def pixel(x, y):
        if x in (0, width - 1) or y in (0, height - 1):
            return frame
        if x in (1, width - 2) or y in (1, height - 2):
            return inner
        return mix(top, bottom, y / (height - 1))
    return pixel


def meter(base, tick, first, step, tick_top, tick_bottom):
    def pixel(x, y):
        if x >= first and (x - first) % step == 0 and tick_top <= y <= tick_bottom:
            return tick
        return base
    return pixel


def end_piece(width, outer, inner, outer_left):
    """A fade from outer at the panel side to inner at the meter side."""
    def pixel(x, _y):
        t = x / (width - 1)
        return mix(outer, inner, t if outer_left else 1 - t)
    return pixel


def bar(columns):
    return lambda x, _y: columns[x]


def write_ini(path, keys):
    with open(path, "w", encoding="utf-8", newline="\r\n") as f:
        f.write("[Setting]\n")
        for key, value in keys:
            f.write(f"{key}={value}\n")


def slate(folder):
    w, h = 256, 78
    write_bmp(f"{folder}/BackGround.bmp", w, h,
              background(w, h, (0x2A, 0x32, 0x3C), (0x6A, 0x7C, 0x8E), (0x9A, 0xA8, 0xB6), (0x18, 0x1C, 0x22)))
    write_bmp(f"{folder}/VolumeMeter.bmp", 160, 33,
              meter((0x12, 0x16, 0x1A), (0x40, 0xD0, 0x70), 4, 8, 10, 22))
    write_bmp(f"{folder}/VolumeMin.bmp", 15, 33,
              end_piece(15, (0x40, 0xD0, 0x70), (0x12, 0x16, 0x1A), True))
    write_bmp(f"{folder}/VolumeMax.bmp", 15, 33,
              end_piece(15, (0x40, 0xD0, 0x70), (0x12, 0x16, 0x1A), False))
    write_bmp(f"{folder}/PositionBar.bmp", 3, 37,
              bar([(0xFF, 0xA0, 0x20), (0xFF, 0xE0, 0xA0), (0xFF, 0xA0, 0x20)]))
    write_ini(f"{folder}/Setting.ini", [
        ("ExitButton", 0),
        ("Meter_Min_X", 58), ("Meter_Min_Y", 38),
        ("Meter_X", 72), ("Meter_Y", 38),
        ("Meter_Max_X", 232), ("Meter_Max_Y", 38),
        ("Str_Vol_X", 14), ("Str_Vol_Y", 10),
        ("Str_VolVal_X", 60), ("Str_VolVal_Y", 8),
        ("Str_Mute_X", 200), ("Str_Mute_Y", 12),
        ("Check_Mute_X", 182), ("Check_Mute_Y", 11),
        ("Str_Vol_Size", 9), ("Str_Vol_Font", "DejaVu Sans"), ("Str_Vol_Font_Bold", 0),
        ("Str_Vol_Caption", "Vol"), ("Str_Vol_Color", "C0D8F0"),
        ("Str_VolVal_Size", 12), ("Str_VolVal_Font", "DejaVu Sans Mono"), ("Str_VolVal_Font_Bold", 1),
        ("Str_VolVal_Color", "FFB030"),
        ("Str_Mute_Size", 8), ("Str_Mute_Font", "DejaVu Sans"), ("Str_Mute_Font_Bold", 0),
        ("Str_Mute_Color", "A0B4C8"),
    ])


def wide(folder):
    w, h = 320, 96
    write_bmp(f"{folder}/BackGround.bmp", w, h,
              background(w, h, (0x10, 0x28, 0x2C), (0x20, 0x6A, 0x70), (0x50, 0xB0, 0xB0), (0x08, 0x14, 0x16)))
    write_bmp(f"{folder}/VolumeMeter.bmp", 200, 40,
              meter((0x06, 0x10, 0x12), (0x30, 0xE0, 0xE0), 5, 10, 12, 27))
    write_bmp(f"{folder}/VolumeMin.bmp", 16, 40,
              end_piece(16, (0x30, 0xE0, 0xE0), (0x06, 0x10, 0x12), True))
    write_bmp(f"{folder}/VolumeMax.bmp", 16, 40,
              end_piece(16, (0x30, 0xE0, 0xE0), (0x06, 0x10, 0x12), False))
    write_bmp(f"{folder}/PositionBar.bmp", 4, 48,
              bar([(0x80, 0x80, 0x80), (0xFF, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF), (0x80, 0x80, 0x80)]))
    write_ini(f"{folder}/Setting.ini", [
        ("ExitButton", 1), ("ExitButton_X", 300), ("ExitButton_Y", 76),
        ("Meter_Min_X", 45), ("Meter_Min_Y", 44),
        ("Meter_X", 60), ("Meter_Y", 44),
        ("Meter_Max_X", 259), ("Meter_Max_Y", 44),
        ("Str_Vol_X", 16), ("Str_Vol_Y", 12),
        ("Str_VolVal_X", 90), ("Str_VolVal_Y", 10),
        ("Str_Mute_X", 244), ("Str_Mute_Y", 14),
        ("Check_Mute_X", 224), ("Check_Mute_Y", 14),
        ("Str_Vol_Size", 12), ("Str_Vol_Font", "IPAPGothic"), ("Str_Vol_Font_Bold", 1),
        ("Str_Vol_Caption", "音量"), ("Str_Vol_Color", "E0FFFF"),
        ("Str_VolVal_Size", 14), ("Str_VolVal_Font", "DejaVu Sans Mono"), ("Str_VolVal_Font_Bold", 1),
        ("Str_VolVal_Color", "30E0E0"),
        ("Str_Mute_Size", 9), ("Str_Mute_Font", "DejaVu Sans"), ("Str_Mute_Font_Bold", 0),
        ("Str_Mute_Color", "C0E8E8"),
    ])


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "skins")
    for name, make in (("Slate", slate), ("Wide", wide)):
        folder = os.path.join(root, name)
        os.makedirs(folder, exist_ok=True)
        make(folder)


if __name__ == "__main__":
    main()
