#!/usr/bin/env python3
"""Writes the web app's icons (icon-192.png, icon-512.png) from one of the game's own icon
pictures (an 8-bit RGBA PNG), drawn on the page's green inside the safe zone of a maskable icon.

Usage: web/make-icons.py ART.png OUTDIR
"""
import struct
import sys
import zlib
from pathlib import Path

BACKGROUND = (0x3A, 0x7D, 0x44)


def read_png(path):
    data = Path(path).read_bytes()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit(f"make-icons: {path} is not a PNG file")
    pos, idat, width, height = 8, b"", 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour != 6 or interlace != 0:
                sys.exit(f"make-icons: {path} must be 8-bit RGBA, not interlaced")
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * 4
    rows, prev = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            a = line[i - 4] if i >= 4 else 0
            b = prev[i]
            c = prev[i - 4] if i >= 4 else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    return width, height, rows


def write_png(path, size, pixels):
    raw = b"".join(b"\x00" + bytes(row) for row in pixels)

    def chunk(kind, body):
        c = struct.pack(">I", len(body)) + kind + body
        return c + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    head = struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0)
    Path(path).write_bytes(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", head) +
                           chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def icon(art, size):
    width, height, rows = art
    inner = int(size * 0.7)  # a maskable icon's safe zone is the middle 80%
    offset = (size - inner) // 2
    pixels = []
    for y in range(size):
        row = bytearray()
        for x in range(size):
            r, g, b = BACKGROUND
            u, v = x - offset, y - offset
            if 0 <= u < inner and 0 <= v < inner:
                sx, sy = u * width // inner, v * height // inner
                pr, pg, pb, pa = rows[sy][sx * 4:sx * 4 + 4]
                r = (pr * pa + r * (255 - pa)) // 255
                g = (pg * pa + g * (255 - pa)) // 255
                b = (pb * pa + b * (255 - pa)) // 255
            row += bytes((r, g, b))
        pixels.append(row)
    return pixels


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    art = read_png(sys.argv[1])
    for size in (192, 512):
        write_png(Path(sys.argv[2]) / f"icon-{size}.png", size, icon(art, size))


main()
