#!/usr/bin/python3
"""The python3-dbfread peer of the benchmark: reads a dBASE table (code page from
its language byte) and writes every cell of the live records as text, in
Windows-1251, a tab between cells and a line per record.

    dbfread_cells.py TABLE.dbf OUT.txt
"""
import sys

import dbfread


def text(value):
    if value is None:
        return ''
    if value is True:
        return 'True'
    if value is False:
        return 'False'
    if hasattr(value, 'strftime'):
        return f'{value.month}/{value.day}/{value.year % 100:02d}'
    return str(value)


def main():
    table = dbfread.DBF(sys.argv[1], load=False)
    with open(sys.argv[2], 'w', encoding='cp1251', errors='replace', newline='') as out:
        for record in table:
            out.write('\t'.join(text(v) for v in record.values()))
            out.write('\n')


if __name__ == '__main__':
    main()
