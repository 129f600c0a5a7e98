#!/usr/bin/env python3
"""Draws the desktop's icon sizes from the program's own pixels (app/icons/*.xpm):
PNGs of 16 to 256 pixels, each an exact multiple of the 16x16 or 32x32 drawing so
no pixel is blurred, and a scalable SVG of the 32x32 one.

    draw_sizes.py [OUT_DIR]   (default: this folder; the output is committed)
    draw_sizes.py --check     exit 1, naming them, when committed files lag behind

Only the standard library is used. The check compares pixels, not PNG bytes, as
another zlib may pack the same pixels differently."""

import os
import re
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
XPM_DIR = os.path.join(HERE, '..', '..', 'app', 'icons')

# size: (drawing it is scaled from, factor)
SIZES = {16: (16, 1), 32: (32, 1), 48: (16, 3), 64: (32, 2), 128: (32, 4), 256: (32, 8)}


def read_xpm(path):
    """Rows of (r, g, b, a) tuples from a one-character-per-pixel XPM."""
    with open(path, encoding='ascii') as f:
        strings = re.findall(r'"((?:[^"\\]|\\.)*)"', f.read())
    width, height, ncolours, cpp = (int(v) for v in strings[0].split()[:4])
    if cpp != 1:
        raise ValueError(f'{path}: {cpp} characters per pixel, expected 1')
    colours = {}
    for line in strings[1:1 + ncolours]:
        key, spec = line[0], line[1:].split()
        value = spec[spec.index('c') + 1]
        if value.lower() == 'none':
            colours[key] = (0, 0, 0, 0)
        elif re.fullmatch(r'#[0-9A-Fa-f]{6}', value):
            colours[key] = tuple(int(value[i:i + 2], 16) for i in (1, 3, 5)) + (255,)
        else:
            raise ValueError(f'{path}: colour {value!r} is not #RRGGBB or None')
    rows = strings[1 + ncolours:1 + ncolours + height]
    if len(rows) != height or any(len(r) != width for r in rows):
        raise ValueError(f'{path}: pixel rows do not match {width}x{height}')
    return [[colours[c] for c in row] for row in rows]


def scale(px, factor):
    return [[p for p in row for _ in range(factor)] for row in px for _ in range(factor)]


def raw_rows(px):
    return b''.join(b'\0' + bytes(c for p in row for c in p) for row in px)


def png(px):
    def chunk(kind, data):
        body = kind + data
        return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body))
    height, width = len(px), len(px[0])
    raw = raw_rows(px)
    header = struct.pack('>IIBBBBB', width, height, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header)
            + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


def svg(px):
    """One rect per horizontal run of a colour; crisp edges keep the pixel look."""
    size = len(px)
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           f'<svg xmlns="http://www.w3.org/2000/svg" width="{size}" height="{size}" '
           f'viewBox="0 0 {size} {size}" shape-rendering="crispEdges">']
    for y, row in enumerate(px):
        x = 0
        while x < size:
            end = x
            while end < size and row[end] == row[x]:
                end += 1
            r, g, b, a = row[x]
            if a:
                out.append(f'<rect x="{x}" y="{y}" width="{end - x}" height="1" '
                           f'fill="#{r:02X}{g:02X}{b:02X}"/>')
            x = end
    out.append('</svg>')
    return '\n'.join(out) + '\n'


def png_pixels(data):
    """The header and the unpacked rows of a PNG this script wrote, or None."""
    if not data.startswith(b'\x89PNG\r\n\x1a\n'):
        return None
    pos, header, packed = 8, None, b''
    while pos + 8 <= len(data):
        length, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b'IHDR':
            header = body
        elif kind == b'IDAT':
            packed += body
        pos += 12 + length
    try:
        return header, zlib.decompress(packed)
    except zlib.error:
        return None


def check(drawings):
    stale = []
    for size, (base, factor) in SIZES.items():
        name = f'lumtabra-{size}.png'
        want = png_pixels(png(scale(drawings[base], factor)))
        try:
            with open(os.path.join(HERE, name), 'rb') as f:
                have = png_pixels(f.read())
        except OSError:
            have = None
        if have != want:
            stale.append(name)
    try:
        with open(os.path.join(HERE, 'lumtabra.svg'), encoding='utf-8') as f:
            if f.read() != svg(drawings[32]):
                stale.append('lumtabra.svg')
    except OSError:
        stale.append('lumtabra.svg')
    for name in stale:
        print(f'{os.path.join(HERE, name)}: not drawn from the current XPM; run {sys.argv[0]}',
              file=sys.stderr)
    return 1 if stale else 0


def main():
    drawings = {n: read_xpm(os.path.join(XPM_DIR, f'lumtabra{n}.xpm')) for n in (16, 32)}
    if sys.argv[1:] == ['--check']:
        return check(drawings)
    out_dir = sys.argv[1] if len(sys.argv) > 1 else HERE
    os.makedirs(out_dir, exist_ok=True)
    for size, (base, factor) in SIZES.items():
        with open(os.path.join(out_dir, f'lumtabra-{size}.png'), 'wb') as f:
            f.write(png(scale(drawings[base], factor)))
    with open(os.path.join(out_dir, 'lumtabra.svg'), 'w', encoding='utf-8', newline='\n') as f:
        f.write(svg(drawings[32]))
    return 0


if __name__ == '__main__':
    sys.exit(main())
