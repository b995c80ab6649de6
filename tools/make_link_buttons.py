#!/usr/bin/env python3
"""Writes the link buttons of the news-in-brief items (resources/BITMAP/nbpl*.bmp), 8-bit BMPs of 21 x 7.

"nbpll*" point left, "nbplr*" right; "up" normal, "dn" pressed, "ro" under the mouse, "ds" disabled.
Index 255 is the see-through colour; the colours are the animation control's. Run it again after changing it: python3 tools/make_link_buttons.py
"""
import os

from make_animation_control import BLACK, BLUE, DARK, GREY, SHADE, WHITE as CLEAR, bmp

WIDTH, HEIGHT = 21, 7


def button(right, frame, arrow, shift):
    """A rounded frame with a solid arrowhead and a shaft."""
    rows = [[CLEAR] * WIDTH for _ in range(HEIGHT)]
    for y in range(HEIGHT):
        for x in range(WIDTH):
            edge = y in (0, HEIGHT - 1) or x in (0, WIDTH - 1)
            corner = (y in (0, HEIGHT - 1)) and (x in (0, WIDTH - 1))
            if corner:
                continue
            rows[y][x] = frame if edge else SHADE
    for y in range(1, HEIGHT - 1):
        reach = 3 - abs(y - 3)  # 1, 2, 3, 2, 1
        for d in range(reach):
            x = (14 + d if right else 6 - d) + shift
            rows[y][x] = arrow
    for x in range(5, 16):
        rows[3][x + shift] = arrow
    return rows


def main():
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "BITMAP")
    for side, right in (("l", False), ("r", True)):
        for state, frame, arrow, shift in (("up", DARK, BLACK, 0), ("dn", BLACK, BLUE, 1), ("ro", BLUE, BLUE, 0),
                                           ("ds", GREY, DARK, 0)):
            with open(os.path.join(folder, "nbpl%s%s.bmp" % (side, state)), "wb") as out:
                out.write(bmp(button(right, frame, arrow, shift)))


if __name__ == "__main__":
    main()
