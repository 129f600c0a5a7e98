#!/usr/bin/python3
"""Writes a dBASE IV production index (.mdx) with one tag on a character field
of an existing .dbf, and sets the table's "has a production index" flag.

    gen_mdx.py TABLE.dbf FIELD

No packaged writer makes .mdx files, so this small one does: 1 KB blocks, the
keys as stored (blank padded), in byte order, equal keys by record number,
deleted records included like any non-filtered tag.
"""
import os
import struct
import sys

PAGE = 512
BLOCK = 1024
HEADER_PAGES = 4          # file header and tag table
TAG_HEADER_PAGE = HEADER_PAGES
FIRST_TREE_PAGE = TAG_HEADER_PAGE + BLOCK // PAGE
DATE = bytes((101, 2, 3))  # fixed, so two runs give the same bytes


def read_keys(dbf_path, field):
    with open(dbf_path, 'rb') as f:
        data = f.read()
    count, header_length, record_length = struct.unpack_from('<IHH', data, 4)
    offset, at = 1, 32
    while at + 32 <= header_length and data[at] not in (0x0D, 0x00):
        name = data[at:at + 11].split(b'\0')[0].decode('ascii')
        kind, length = chr(data[at + 11]), data[at + 16]
        if name.upper() == field.upper():
            if kind != 'C':
                sys.exit(f'gen_mdx: {field} is not a character field')
            count = min(count, (len(data) - header_length) // record_length)
            keys = []
            for r in range(count):
                start = header_length + r * record_length + offset
                keys.append((data[start:start + length], r + 1))
            return name, length, keys
        offset += length
        at += 32
    sys.exit(f'gen_mdx: {dbf_path} has no field {field}')


def groups(items, size):
    """Splits items into the fewest groups of at most `size`, as even as can be."""
    n = max(1, -(-len(items) // size))
    base, extra = divmod(len(items), n)
    out, at = [], 0
    for i in range(n):
        step = base + (1 if i < extra else 0)
        out.append(items[at:at + step])
        at += step
    return out


def build(keys, key_length):
    entry = (key_length + 4 + 3) // 4 * 4
    per_block = (BLOCK - 8 - 4) // entry  # room for the inner page's last pointer
    blocks = []                            # bytes of each tree block, page = FIRST + 2 * index

    def page_of(index):
        return FIRST_TREE_PAGE + index * (BLOCK // PAGE)

    def block(entries, last_pointer):
        raw = bytearray(BLOCK)
        struct.pack_into('<II', raw, 0, len(entries), 0)
        at = 8
        for pointer, key in entries:
            struct.pack_into('<I', raw, at, pointer)
            raw[at + 4:at + 4 + key_length] = key
            at += entry
        if last_pointer:
            struct.pack_into('<I', raw, at, last_pointer)
        return bytes(raw)

    # Each level is a list of (page, last key under it).
    level = []
    for chunk in groups(keys, per_block):
        blocks.append(block([(recno, key) for key, recno in chunk], 0))
        level.append((page_of(len(blocks) - 1), chunk[-1][0] if chunk else b' ' * key_length))
    first_leaf, last_leaf = level[0][0], level[-1][0]
    while len(level) > 1:
        upper = []
        for children in groups(level, per_block + 1):
            blocks.append(block(children[:-1], children[-1][0]))
            upper.append((page_of(len(blocks) - 1), children[-1][1]))
        level = upper
    return blocks, level[0][0], first_leaf, last_leaf, entry, per_block


def write_mdx(dbf_path, field):
    """Writes the .mdx beside dbf_path, one tag on FIELD, and flags the table."""
    name, key_length, keys = read_keys(dbf_path, field)
    keys.sort()
    blocks, root, first_leaf, last_leaf, entry, per_block = build(keys, key_length)
    pages = FIRST_TREE_PAGE + len(blocks) * (BLOCK // PAGE)
    base = os.path.splitext(os.path.basename(dbf_path))[0].upper().encode('ascii')[:16]

    header = bytearray(HEADER_PAGES * PAGE)
    header[0] = 2
    header[1:4] = DATE
    header[4:4 + len(base)] = base
    struct.pack_into('<HHBBB', header, 20, BLOCK // PAGE, BLOCK, 1, 0x30, 32)
    struct.pack_into('<HBB', header, 28, 1, 2, 0x1B)
    struct.pack_into('<III', header, 32, pages, pages, 0)
    header[44:47] = DATE
    tag = PAGE + 32  # the first tag's entry
    struct.pack_into('<I', header, tag, TAG_HEADER_PAGE)
    header[tag + 4:tag + 4 + len(name)] = name.encode('ascii')
    header[tag + 15] = 0x10
    header[tag + 19] = 0x02
    header[tag + 20] = ord('C')

    tag_header = bytearray(BLOCK)
    struct.pack_into('<II', tag_header, 0, root, len(blocks) * (BLOCK // PAGE) + BLOCK // PAGE)
    tag_header[8] = 0x10
    tag_header[9] = ord('C')
    tag_header[11] = 0x1B
    struct.pack_into('<HHHH', tag_header, 12, key_length, per_block, 0, entry)
    tag_header[24:24 + len(name)] = name.encode('ascii')
    tag_header[246] = 1 if keys else 0
    struct.pack_into('<II', tag_header, 248, first_leaf, last_leaf)
    tag_header[257:260] = DATE
    tag_header[480] = 1  # the key is one field

    mdx_path = os.path.splitext(dbf_path)[0] + '.mdx'
    with open(mdx_path, 'wb') as f:
        f.write(header)
        f.write(tag_header)
        for b in blocks:
            f.write(b)
    with open(dbf_path, 'r+b') as f:
        f.seek(28)
        f.write(b'\x01')


def main():
    if len(sys.argv) != 3:
        sys.exit('usage: gen_mdx.py TABLE.dbf FIELD')
    write_mdx(sys.argv[1], sys.argv[2])


if __name__ == '__main__':
    main()
