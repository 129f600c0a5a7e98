#!/usr/bin/env python3
"""Draws the program's icon, a page holding a table, in the 16 VGA colours, as
16x16 and 32x32 XPM files (run from this folder; the output is committed)."""

PALETTE = {  # the 16-colour VGA palette; only some of it is used
    ' ': 'None', 'k': '#000000', 'r': '#800000', 'g': '#008000', 'o': '#808000',
    'n': '#000080', 'm': '#800080', 't': '#008080', 's': '#C0C0C0', 'd': '#808080',
    'R': '#FF0000', 'G': '#00FF00', 'Y': '#FFFF00', 'B': '#0000FF', 'M': '#FF00FF',
    'C': '#00FFFF', 'w': '#FFFFFF',
}


def draw(size):
    px = [[' '] * size for _ in range(size)]
    s = size // 16  # pixels per design unit
    def rect(x0, y0, x1, y1, c):
        for y in range(y0 * s, (y1 + 1) * s):
            for x in range(x0 * s, (x1 + 1) * s):
                px[y][x] = c
    # the sheet with a shadow
    rect(2, 1, 14, 15, 'd')
    rect(1, 0, 13, 14, 'k')
    rect(1, 0, 13, 14, 'k')
    for y in range(1 * s, 14 * s):
        for x in range(1 * s + (1 if s > 1 else 1), 13 * s + (s - 1)):
            px[y][x] = 'w'
    # the header row, then grey grid lines for three columns and four rows
    rect(2, 2, 12, 3, 'n')
    for row in range(5, 14, 2):
        for x in range(2 * s, 13 * s):
            for t in range(max(1, s // 2)):
                px[row * s + t][x] = 's'
    for col in (5, 9):
        for y in range(2 * s, 13 * s + s // 2):
            for t in range(max(1, s // 2)):
                if px[y][col * s + t] != 'n':
                    px[y][col * s + t] = 's'
    # one teal cell, as a chosen field
    rect(6, 7, 8, 8, 't')
    # the border of the sheet
    for x in range(1 * s, 14 * s):
        px[0][x] = 'k'; px[15 * s - 1 - (s - 1)][x] = 'k'
    for y in range(0, 15 * s - (s - 1)):
        px[y][1 * s] = 'k'; px[y][14 * s - 1] = 'k'
    return px


def write(size):
    px = draw(size)
    used = sorted({c for row in px for c in row})
    lines = ['/* XPM */', f'static const char *lumtabra{size}[] = {{',
             f'"{size} {size} {len(used)} 1",']
    lines += [f'"{c} c {PALETTE[c]}",' for c in used]
    lines += ['"' + ''.join(row) + '",' for row in px]
    lines[-1] = lines[-1].rstrip(',')
    lines.append('};')
    with open(f'lumtabra{size}.xpm', 'w') as f:
        f.write('\n'.join(lines) + '\n')


for size in (16, 32):
    write(size)
