#!/usr/bin/env python3
"""Writes the animation control's pictures (resources/BITMAP/307.bmp to 316.bmp), 8-bit BMPs.

Their pixels are indexes of the program palette (the engine makes its bitmaps from the pixel values), and
their colour tables name the same colours.

307 the strip, 308 the progress bar, 309/314 the play button (pressed), 310/315 the pause button while the
animation plays (pressed), 311/316 the rewind button (pressed), 313 the rewind button at the start, 312 a
stop button. Run it again after changing it: python3 tools/make_animation_control.py
"""
import os
import struct

# Program palette indexes: the display's static colours.
BLACK, GREY, SHADE, DARK, BLUE, WHITE = 0, 7, 247, 248, 252, 255
PALETTE = [(0, 0, 0)] * 256
for index, colour in {BLACK: (0, 0, 0), GREY: (192, 192, 192), SHADE: (160, 160, 164), DARK: (128, 128, 128),
                      BLUE: (0, 0, 255), WHITE: (255, 255, 255)}.items():
    PALETTE[index] = colour


def bmp(rows):
    height, width = len(rows), len(rows[0])
    stride = (width + 3) & ~3
    bits = b"".join(bytes(row) + bytes(stride - width) for row in reversed(rows))
    offset = 14 + 40 + 4 * len(PALETTE)
    header = struct.pack("<2sIHHI", b"BM", offset + len(bits), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0, len(bits), 2835, 2835, len(PALETTE), 0)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    return header + info + palette + bits


def canvas(width, height, colour=GREY):
    return [[colour] * width for _ in range(height)]


def fill(rows, left, top, right, bottom, colour):
    for y in range(max(top, 0), min(bottom, len(rows))):
        for x in range(max(left, 0), min(right, len(rows[0]))):
            rows[y][x] = colour


def bevel(rows, pressed):
    width, height = len(rows[0]), len(rows)
    light, dark = (DARK, WHITE) if pressed else (WHITE, DARK)
    fill(rows, 0, 0, width, 1, light)
    fill(rows, 0, 0, 1, height, light)
    fill(rows, 0, height - 1, width, height, dark)
    fill(rows, width - 1, 0, width, height, dark)


def button(draw, pressed, ink=BLACK):
    rows = canvas(14, 13)
    bevel(rows, pressed)
    draw(rows, 1 if pressed else 0, ink)
    return rows


def play(rows, d, ink):
    for i in range(4):
        fill(rows, 5 + i + d, 3 + i + d, 6 + i + d, 10 - i + d, ink)


def pause(rows, d, ink):
    fill(rows, 4 + d, 3 + d, 6 + d, 10 + d, ink)
    fill(rows, 8 + d, 3 + d, 10 + d, 10 + d, ink)


def rewind(rows, d, ink):
    fill(rows, 3 + d, 3 + d, 5 + d, 10 + d, ink)
    for i in range(4):
        fill(rows, 9 - i + d, 3 + i + d, 10 - i + d, 10 - i + d, ink)


def stop(rows, d, ink):
    fill(rows, 4 + d, 3 + d, 10 + d, 10 + d, ink)


def strip():
    rows = canvas(322, 13)
    bevel(rows, False)
    # The bar's groove between the buttons.
    fill(rows, 18, 4, 303, 5, DARK)
    fill(rows, 18, 8, 303, 9, WHITE)
    fill(rows, 18, 4, 19, 9, DARK)
    fill(rows, 302, 4, 303, 9, WHITE)
    fill(rows, 19, 5, 302, 8, SHADE)
    return rows


def main():
    pictures = {
        307: strip(),
        308: [[BLUE] * 283 for _ in range(3)],
        309: button(play, False),
        314: button(play, True),
        310: button(pause, False),
        315: button(pause, True),
        311: button(rewind, False),
        316: button(rewind, True),
        313: button(rewind, False, DARK),
        312: button(stop, False),
    }
    folder = os.path.join(os.path.dirname(__file__), "..", "resources", "BITMAP")
    for number, rows in pictures.items():
        with open(os.path.join(folder, f"{number}.bmp"), "wb") as f:
            f.write(bmp(rows))


if __name__ == "__main__":
    main()
