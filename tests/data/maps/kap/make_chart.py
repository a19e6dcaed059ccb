#!/usr/bin/env python3
"""Writes mercator-chart.kap: a small BSB/KAP raster chart made for the tests, by the format's
published description (a text header ended by Control-Z and NUL, the depth byte, run-length
rows numbered from 1 and ended by NUL, a table of the rows' 32-bit big-endian offsets, and the
table's own offset in the last four bytes).

The chart covers 0°E to 8°E and 60°N to 40°N in WGS 84 Mercator, 160 x 240 pixels, rows even in
northing. Colours: 1 paper, 2 black rows on the even parallels 42°N..58°N, 3 a red 3 x 3 mark
around the pixel (100, y) of 50°N at 5°E."""
import math
import sys

W, H = 160, 240
WEST, EAST, NORTH, SOUTH = 0.0, 8.0, 60.0, 40.0
DEPTH = 3


def northing(lat):
    a, f = 6378137.0, 1 / 298.257223563
    e = math.sqrt(f * (2 - f))
    phi = math.radians(lat)
    s = e * math.sin(phi)
    return a * math.log(math.tan(math.pi / 4 + phi / 2) * ((1 - s) / (1 + s)) ** (e / 2))


def row_of(lat):
    return (northing(NORTH) - northing(lat)) / (northing(NORTH) - northing(SOUTH)) * H


def pixels():
    rows = [[1] * W for _ in range(H)]
    for lat in range(42, 59, 2):
        r = int(math.floor(row_of(lat)))
        rows[r] = [2] * W
    mx = int((5 - WEST) / (EAST - WEST) * W)
    my = int(math.floor(row_of(50)))
    for y in range(my - 1, my + 2):
        for x in range(mx - 1, mx + 2):
            rows[y][x] = 3
    return rows


def number(value):
    """A row number: 7 bits a byte, high bit set on all but the last."""
    groups = []
    while True:
        groups.append(value & 0x7F)
        value >>= 7
        if value == 0:
            break
    groups.reverse()
    return bytes([g | 0x80 for g in groups[:-1]] + [groups[-1]])


def run(colour, count):
    """One run: the colour in the first byte's top DEPTH bits under the flag bit, count - 1 in
    the rest, continued 7 bits a byte."""
    n = count - 1
    low_bits = 7 - DEPTH
    extra = []
    while n >> low_bits:
        extra.append(n & 0x7F)
        n >>= 7
    first = (colour << low_bits) | n
    out = [first | (0x80 if extra else 0)]
    extra.reverse()
    for i, e in enumerate(extra):
        out.append(e | (0x80 if i < len(extra) - 1 else 0))
    return bytes(out)


def rle(row):
    out = b""
    x = 0
    while x < len(row):
        c = row[x]
        n = 1
        while x + n < len(row) and row[x + n] == c:
            n += 1
        out += run(c, n)
        x += n
    return out


def header():
    lines = [
        "! A chart made for Orvik's tests",
        "VER/3.0",
        "BSB/NA=TEST CHART,NU=1",
        "    RA=%d,%d,DU=254" % (W, H),
        "KNP/SC=5000000,GD=WGS84,PR=MERCATOR,PP=50.0",
        "    PI=UNKNOWN,SP=UNKNOWN,SK=0.0,TA=90.0",
        "    UN=METRES,SD=MEAN LOWER LOW WATER,DX=5000.0,DY=5000.0",
        "OST/1",
        "IFM/%d" % DEPTH,
        "RGB/1,240,236,220",
        "RGB/2,0,0,0",
        "RGB/3,255,0,0",
        "REF/1,0,0,%.6f,%.6f" % (NORTH, WEST),
        "REF/2,%d,0,%.6f,%.6f" % (W, NORTH, EAST),
        "REF/3,%d,%d,%.6f,%.6f" % (W, H, SOUTH, EAST),
        "REF/4,0,%d,%.6f,%.6f" % (H, SOUTH, WEST),
        "PLY/1,%.6f,%.6f" % (NORTH, WEST),
        "PLY/2,%.6f,%.6f" % (NORTH, EAST),
        "PLY/3,%.6f,%.6f" % (SOUTH, EAST),
        "PLY/4,%.6f,%.6f" % (SOUTH, WEST),
        "DTM/0.0,0.0",
    ]
    return ("\r\n".join(lines) + "\r\n").encode("ascii") + b"\x1a\x00"


def main(path):
    data = bytearray(header())
    data.append(DEPTH)
    offsets = []
    for i, row in enumerate(pixels()):
        offsets.append(len(data))
        data += number(i + 1) + rle(row) + b"\x00"
    table = len(data)
    for o in offsets:
        data += o.to_bytes(4, "big")
    data += table.to_bytes(4, "big")
    with open(path, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "mercator-chart.kap")
