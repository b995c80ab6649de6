#!/usr/bin/env python3
"""Writes the program's cursor files (resources/CURSOR/*.cur) from the drawings below.

'#' is black, '.' is white, anything else is see-through; '@' marks the hot spot (black).
Run it again after changing a drawing: python3 tools/make_cursors.py
"""
import os
import struct

HAND = """
.....##.........
....#..#........
....#..#........
....#..#........
....#..###......
....#..#..###...
.##.#..#..#..##.
#..##..#..#..#.#
#...#........#.#
.#...........#.#
..#............#
..#...........#.
...#..........#.
...#.........#..
....#........#..
....##########..
"""

ARROW_DOWN = """
.....####.......
.....#..#.......
.....#..#.......
.....#..#.......
.....#..#.......
.....#..#.......
.....#..#.......
..####..####....
..#........#....
...#......#.....
....#....#......
.....#..#.......
......@#........
................
................
................
"""

ARROW_LEFT = """
................
................
................
................
......#.........
.....##.........
....#.#.........
...#..#########.
..@............#
...#..#########.
....#.#.........
.....##.........
......#.........
................
................
................
"""

NEWS = """
################
#..............#
#.############.#
#..............#
#.#####.######.#
#.#...#.......#.
#.#.@.#.######.#
#.#...#........#
#.#####.######.#
#..............#
#.############.#
#..............#
#.############.#
#..............#
################
................
"""


def mirrored(drawing):
    return "\n".join(line[::-1] for line in drawing.strip("\n").split("\n"))


def cursor(drawing, hot=None):
    rows = drawing.strip("\n").split("\n")
    size = 32
    grid = [[" "] * size for _ in range(size)]
    for y, line in enumerate(rows):
        for x, c in enumerate(line):
            grid[y][x] = c
    if hot is None:
        hot = next(((x, y) for y, r in enumerate(grid) for x, c in enumerate(r) if c == "@"), (0, 0))
    colour = bytearray()
    mask = bytearray()
    for y in reversed(range(size)):
        crow, mrow = 0, 0
        for x in range(size):
            c = grid[y][x]
            white = c == "."
            opaque = c in "#.@"
            crow = (crow << 1) | (1 if white else 0)
            mrow = (mrow << 1) | (0 if opaque else 1)
        colour += struct.pack(">I", crow)
        mask += struct.pack(">I", mrow)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 1, 0, 0, 0, 0, 2, 0)
    palette = struct.pack("<II", 0x000000, 0xFFFFFF)
    image = header + palette + bytes(colour) + bytes(mask)
    directory = struct.pack("<HHH", 0, 2, 1)
    entry = struct.pack("<BBBBHHII", size, size, 2, 0, hot[0], hot[1], len(image), 6 + 16)
    return directory + entry + image


def main():
    folder = os.path.join(os.path.dirname(__file__), "..", "resources", "CURSOR")
    os.makedirs(folder, exist_ok=True)
    cursors = {
        "HAND": cursor(HAND, (5, 0)),
        "HAND2": cursor(mirrored(HAND), (10, 0)),
        "ARROW_DN": cursor(ARROW_DOWN),
        "ARROW_L": cursor(ARROW_LEFT),
        "ARROW_R": cursor(mirrored(ARROW_LEFT), (13, 8)),
        "NEWS": cursor(NEWS),
    }
    for name, data in cursors.items():
        with open(os.path.join(folder, name + ".cur"), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
