#!/usr/bin/env python3
"""Draws the setup program's icon (a yellow arrow into a white tray on a
blue rounded tile, as in the window form) and writes it as a Windows .ico
with 16, 32 and 48 pixel images of 32 bits each.
Usage: make_icon.py OUT.ico"""

import math
import struct
import sys

SIZES = (16, 32, 48)
SUBSAMPLES = 4


def inside_tile(u, v):
    lo, hi, radius = 0.04, 0.96, 0.2
    if u < lo or u > hi or v < lo or v > hi:
        return False
    cu = min(max(u, lo + radius), hi - radius)
    cv = min(max(v, lo + radius), hi - radius)
    return math.hypot(u - cu, v - cv) <= radius


def inside_tray(u, v):
    walls = 0.58 <= v <= 0.84 and (0.18 <= u <= 0.27 or 0.73 <= u <= 0.82)
    floor = 0.75 <= v <= 0.84 and 0.18 <= u <= 0.82
    return walls or floor


def inside_arrow(u, v):
    shaft = 0.42 <= u <= 0.58 and 0.12 <= v <= 0.44
    head = 0.40 <= v <= 0.68 and abs(u - 0.5) <= (0.68 - v) * 0.85
    return shaft or head


def colour_at(u, v):
    if not inside_tile(u, v):
        return (0, 0, 0, 0)
    if inside_arrow(u, v):
        return (250, 198, 40, 255)
    if inside_tray(u, v):
        return (245, 245, 250, 255)
    # Lighter at the top, as if lit from above.
    return (40 - 20 * v, 110 - 50 * v, 215 - 70 * v, 255)


def pixels(size):
    """Rows from the top, each pixel (r, g, b, a), averaged over subsamples."""
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            r = g = b = a = 0.0
            for sy in range(SUBSAMPLES):
                for sx in range(SUBSAMPLES):
                    u = (x + (sx + 0.5) / SUBSAMPLES) / size
                    v = (y + (sy + 0.5) / SUBSAMPLES) / size
                    cr, cg, cb, ca = colour_at(u, v)
                    r += cr * ca
                    g += cg * ca
                    b += cb * ca
                    a += ca
            if a > 0:
                row.append((int(r / a), int(g / a), int(b / a), int(a / SUBSAMPLES ** 2)))
            else:
                row.append((0, 0, 0, 0))
        rows.append(row)
    return rows


def icon_image(size):
    """One image of the file: a bitmap header of twice the height (colour
    and mask), the BGRA rows from the bottom, then the 1-bit mask rows."""
    rows = pixels(size)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    colour = b"".join(bytes((b, g, r, a)) for row in reversed(rows) for (r, g, b, a) in row)
    mask_row_bytes = (size + 31) // 32 * 4
    mask = bytearray()
    for row in reversed(rows):
        bits = bytearray(mask_row_bytes)
        for x, (_, _, _, a) in enumerate(row):
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + colour + bytes(mask)


def main():
    images = [icon_image(size) for size in SIZES]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, image in zip(SIZES, images):
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    out += b"".join(images)
    with open(sys.argv[1], "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main()
