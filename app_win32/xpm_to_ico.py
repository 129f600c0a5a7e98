#!/usr/bin/env python3
"""Turns the window's XPM pictures into one Windows icon file with 16-colour
images (4 bits per pixel, the standard VGA palette); "None" pixels become the
transparent ones of the mask. Usage: xpm_to_ico.py OUT.ico IN.xpm..."""
import re
import struct
import sys

VGA = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
       (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255),
       (255, 0, 255), (0, 255, 255), (255, 255, 255)]


def read_xpm(path):
    rows = re.findall(r'"([^"]*)"', open(path, encoding="ascii").read())
    width, height, colours, cpp = (int(v) for v in rows[0].split()[:4])
    palette = {}
    for line in rows[1:1 + colours]:
        key, spec = line[:cpp], line[cpp:].split()
        value = spec[spec.index("c") + 1]
        palette[key] = None if value.lower() == "none" else tuple(int(value[i:i + 2], 16) for i in (1, 3, 5))
    pixels = [[palette[row[x * cpp:(x + 1) * cpp]] for x in range(width)] for row in rows[1 + colours:1 + colours + height]]
    return width, height, pixels


def nearest(rgb):
    return min(range(16), key=lambda i: sum((a - b) ** 2 for a, b in zip(VGA[i], rgb)))


def image(width, height, pixels):
    header = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, 4, 0, 0, 0, 0, 16, 0)
    palette = b"".join(struct.pack("BBBB", b, g, r, 0) for r, g, b in VGA)
    xor_stride = ((width * 4 + 31) // 32) * 4
    and_stride = ((width + 31) // 32) * 4
    xor, mask = b"", b""
    for row in reversed(pixels):
        nibbles = [0 if p is None else nearest(p) for p in row]
        line = bytes((nibbles[x] << 4) | (nibbles[x + 1] if x + 1 < width else 0) for x in range(0, width, 2))
        xor += line.ljust(xor_stride, b"\0")
        bits = 0
        out = bytearray()
        for x, p in enumerate(row):
            bits = (bits << 1) | (1 if p is None else 0)
            if x % 8 == 7:
                out.append(bits)
                bits = 0
        mask += bytes(out).ljust(and_stride, b"\0")
    return header + palette + xor + mask


def main():
    out, sources = sys.argv[1], sys.argv[2:]
    images = [(w, h, image(w, h, p)) for w, h, p in map(read_xpm, sources)]
    data = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for w, h, bits in images:
        data += struct.pack("<BBBBHHII", w, h, 16, 0, 1, 4, len(bits), offset)
        offset += len(bits)
    data += b"".join(bits for _, _, bits in images)
    open(out, "wb").write(data)


if __name__ == "__main__":
    main()
