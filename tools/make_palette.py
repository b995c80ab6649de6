#!/usr/bin/env python3
"""Writes the program palette (resources/PALETTE/1907.pal), a LOGPALETTE of 256 entries.

Entries 0-9 and 246-255 are the display's 20 static colours, 10-225 a 6 x 6 x 6 colour cube and 226-245
a ramp of greys between black and white. Run it again after changing it: python3 tools/make_palette.py
"""
import os
import struct

STATIC_LOW = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
              (192, 192, 192), (192, 220, 192), (166, 202, 240)]
STATIC_HIGH = [(255, 251, 240), (160, 160, 164), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
               (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255)]


def entries():
    colours = list(STATIC_LOW)
    levels = [0, 51, 102, 153, 204, 255]
    colours += [(r, g, b) for r in levels for g in levels for b in levels]
    colours += [(round(255 * i / 21),) * 3 for i in range(1, 21)]
    colours += STATIC_HIGH
    assert len(colours) == 256
    return colours


def main():
    data = struct.pack("<HH", 0x300, 256) + b"".join(struct.pack("<BBBB", r, g, b, 0) for r, g, b in entries())
    folder = os.path.join(os.path.dirname(__file__), "..", "resources", "PALETTE")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "1907.pal"), "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
