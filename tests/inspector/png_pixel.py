#!/usr/bin/env python3
"""Prints the colour of one pixel of a PNG file as #rrggbb.

    png_pixel.py FILE X Y

Reads the 8-bit RGB and RGBA non-interlaced PNGs that rsvg-convert writes,
with nothing but the standard library, so the map test needs no image
library of its own.
"""
import struct
import sys
import zlib


def unfilter(rows, width, channels):
    stride = width * channels
    previous = bytearray(stride)
    out = []
    for row in rows:
        kind, data = row[0], bytearray(row[1:])
        for i in range(stride):
            left = data[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                data[i] = (data[i] + left) & 0xFF
            elif kind == 2:
                data[i] = (data[i] + up) & 0xFF
            elif kind == 3:
                data[i] = (data[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                pred = left if pa <= pb and pa <= pc else (up if pb <= pc else corner)
                data[i] = (data[i] + pred) & 0xFF
        out.append(data)
        previous = data
    return out


def main():
    path, x, y = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    blob = open(path, "rb").read()
    if blob[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit("not a PNG file")
    pos, idat, header = 8, b"", None
    while pos < len(blob):
        length, kind = struct.unpack(">I4s", blob[pos:pos + 8])
        body = blob[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    channels = {2: 3, 6: 4}.get(colour)
    if depth != 8 or channels is None or interlace != 0:
        sys.exit("only 8-bit RGB or RGBA non-interlaced PNGs are read")
    raw = zlib.decompress(idat)
    stride = width * channels + 1
    rows = [raw[i * stride:(i + 1) * stride] for i in range(y + 1)]
    pixel = unfilter(rows, width, channels)[y][x * channels:x * channels + 3]
    print("#%02x%02x%02x" % tuple(pixel))


if __name__ == "__main__":
    main()
