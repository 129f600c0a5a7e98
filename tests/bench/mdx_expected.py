#!/usr/bin/python3
"""python3-dbf's reading of a table, put in a character tag's order: every record
(deleted too) by its stored key bytes, then record number. One line each:
record number (from 1), 1 if deleted else 0, the key in Windows-1251 as hex with
trailing blanks trimmed.

    mdx_expected.py TABLE.dbf FIELD
"""
import sys

import dbf

path, field = sys.argv[1], sys.argv[2]
table = dbf.Table(path)
table.open(dbf.READ_ONLY)
encoding = table.codepage.name
rows = []
for record in table:
    text = record[field.lower()]
    rows.append((text.encode(encoding), dbf.recno(record) + 1, dbf.is_deleted(record), text))
table.close()
for key, recno, deleted, text in sorted(rows):
    name = text.rstrip(' ').encode('cp1251', errors='replace').hex()
    print(recno, 1 if deleted else 0, name)
