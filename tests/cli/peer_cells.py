# Reads tables (one path a line on standard input) with lumtabra-cli's UTF-8
# page (--encoding utf-8 --escape --memo) and with independent readers, and
# prints one line per table: OK, SKIP (no peer reads it) or COUNT, and one
# DIFF line for the first cell of a column where the two disagree.
#   peer_cells.py CLI XBASE_DUMP PX_DUMP      (a peer path of "-": not there)
# The field names and every text and memo cell are compared: dBASE tables with
# python3-dbfread (dBASE IV memos with Perl XBase, which reads their stored
# length right; tables dbfread cannot read with Perl XBase), Paradox tables
# with pxlib. The peers read the bytes as Latin-1 where they can, and the
# bytes are decoded here in the code page lumtabra-cli --info names, so both
# sides convert the same bytes from the same page.
import codecs
import json
import os
import re
import subprocess
import sys

import dbfread

cli, xbase_dump, px_dump = sys.argv[1:4]
ENV = dict(os.environ, LC_ALL='C.UTF-8')
CODEC = ['cp1251']


def lumtabra_errors(e):
    # A byte the code page leaves undefined is one '?'; Windows-1251's 0x98,
    # which the bytes of a table without a code page may hold, stands for itself.
    if CODEC[0] == 'cp1251' and e.object[e.start] == 0x98:
        return ('\x98', e.start + 1)
    return ('?', e.start + 1)


codecs.register_error('lumtabra', lumtabra_errors)


def codec(cp):
    if cp in (0, 1251, 620, 895):  # no code page, or none a converter knows: Windows-1251
        return 'cp1251'
    named = {65001: 'utf-8', 20866: 'koi8_r', 21866: 'koi8_u', 10000: 'mac_roman', 10007: 'mac_cyrillic',
             10029: 'mac_latin2', 10006: 'mac_greek'}
    if cp in named:
        return named[cp]
    if 28591 <= cp <= 28605:
        return 'iso8859_%d' % (cp - 28590)
    return 'cp%d' % cp


def decode(latin1):
    return latin1.encode('latin1').decode(CODEC[0], errors='lumtabra') if isinstance(latin1, str) else latin1


def escape(s):
    return s.replace('&', '&amp;').replace('<', '&lt;').replace('>', '&gt;').replace('"', '&quot;')


def text_cell(s):
    # A text ends at its first NUL; an empty one is the placeholder.
    return escape((s or '').split('\0')[0]) or '_'


def memo_cell(s):
    s = s.rstrip('\0 ')
    return '<br>'.join(escape(line) for line in re.split(r'\r\n|\r|\n', s)) or '_'


def fold(s):
    return ''.join(c.lower() if len(c.lower()) == 1 else c for c in s)


def renamed(names):
    # The "%s_%d" rule: a name an earlier field has, letter case ignored, gets
    # the first free suffix.
    taken, out = set(), []
    for n in names:
        name, k = n, 0
        while fold(name) in taken:
            k += 1
            name = '%s_%d' % (n, k)
        taken.add(fold(name))
        out.append(name)
    return out


def ours(table):
    info = subprocess.run([cli, '--encoding', 'utf-8', '--info', table], capture_output=True, env=ENV)
    page = subprocess.run([cli, '--encoding', 'utf-8', '--escape', '--memo', '-o', '-', table],
                          capture_output=True, env=ENV)
    if info.returncode != 0 or page.returncode != 0:
        return None
    lines = info.stdout.decode('utf-8').split('\n')
    cp = [l for l in lines if l.startswith('code page: ')][0]
    cp = 0 if cp.startswith('code page: none') else int(cp.split()[2].rstrip(','))
    classes = [l.strip().split('\t')[1] for l in lines[lines.index('fields:') + 1:lines.index('indexes:')]]
    # Escaped, no cell holds "<": a text cell may hold line breaks of its own.
    text = page.stdout.decode('utf-8')
    names = re.findall(r'<th>(.*?)</th>\r\n', text, re.S)
    body = text[text.index('</tr>\r\n') + 7:]
    rows = [re.findall(r'<td>(.*?)</td>\r\n', r, re.S) for r in body.split('<tr>\r\n')[1:]]
    return cp, classes, names, rows


class Lenient(dbfread.FieldParser):
    # A value dbfread cannot parse is no text cell: it must not stop the table.
    def parse(self, field, data):
        try:
            return dbfread.FieldParser.parse(self, field, data)
        except ValueError:
            if field.type in 'CVM':
                raise
            return None


def perl(table):
    if xbase_dump == '-':
        return None
    run = subprocess.run(['perl', xbase_dump, '--encoding', 'latin1', table], capture_output=True)
    if run.returncode != 0:
        return None
    lines = run.stdout.decode('utf-8').split('\n')
    fields = [(h['name'], h['type']) for h in json.loads(lines[0])['fields']]
    return fields, [[decode(v) for v in json.loads(l)] for l in lines[1:] if l]


def dbt4(table):
    # The memo file is a dBASE IV .dbt, read by its stored length.
    version = open(table, 'rb').read(1)[0]
    stem = table[:-4]
    has = lambda ext: any(os.path.exists(stem + e) for e in (ext, ext.upper()))
    return version in (0x8B, 0x8C, 0xCB, 0x7B) or (
        version not in (0x83, 0xF5, 0x30, 0x31, 0x32) and has('.dbt') and not has('.fpt'))


def dbase_peer(table):
    """(reader, [(name, type, nullable)], records), or the reason no peer reads it."""
    raw = open(table, 'rb').read(4096)
    vfp = raw[0] in (0x30, 0x31, 0x32)
    try:
        db = dbfread.DBF(table, encoding='latin1', ignore_missing_memofile=True, parserclass=Lenient,
                         recfactory=lambda items: [v for _, v in items])
        records = [[decode(v) for v in r] for r in db]
        fields = []
        for i, f in enumerate(db.fields):
            flags = raw[32 + 32 * i + 18] if 32 + 32 * i + 18 < len(raw) else 0
            fields.append((decode(f.name), f.type, vfp and flags & 0x02))
        reader = 'dbfread'
        # dbfread reads dBASE IV memo blocks 8 bytes too long: Perl XBase reads them.
        if 'M' in [f[1] for f in fields] and dbt4(table):
            p = perl(table)
            if p and len(p[1]) == len(records):
                for r, row in enumerate(records):
                    for i, f in enumerate(fields):
                        if f[1] == 'M':
                            row[i] = p[1][r][i]
                reader = 'dbfread, Perl XBase for the memos'
        return reader, fields, records
    except Exception as e:
        p = perl(table)
        if p is None:
            return 'dbfread: %s; Perl XBase cannot read it either' % str(e)[:50]
        return 'Perl XBase', [(decode(n), t, False) for n, t in p[0]], p[1]


def paradox_peer(table):
    if px_dump == '-':
        return 'no pxlib'
    # pxlib cannot open the .mb files of many real tables (PEERS.md): then only
    # what a record holds itself is read.
    for args in ([], ['--no-blob']):
        run = subprocess.run([px_dump, '--encoding', 'ISO-8859-1'] + args + [table], capture_output=True)
        # Without the .mb, pxlib counts each blob it cannot reach as an error.
        if run.returncode == 0 or (args and run.returncode == 3 and run.stdout):
            lines = run.stdout.decode('utf-8').split('\n')
            head = json.loads(lines[0])
            types = {'A': 'C', 'M': 'M', 'F': 'F'}
            fields = [(decode(f['name']), types.get(f['type'], f['type']), False) for f in head['fields']]
            return 'pxlib' + (' without the .mb' if args else ''), fields, \
                [[decode(v) for v in json.loads(l)] for l in lines[1:] if l]
    return 'pxlib cannot read it'


def compare(table):
    mine = ours(table)
    if mine is None:
        return 'SKIP\t%s\tlumtabra-cli gives no page' % table, []
    cp, classes, names, rows = mine
    CODEC[0] = codec(cp)
    paradox = table.lower().endswith('.db')
    peer = paradox_peer(table) if paradox else dbase_peer(table)
    if isinstance(peer, str):
        return 'SKIP\t%s\t%s' % (table, peer), []
    reader, fields, records = peer
    # The peer's fields that have a column here, matched by name in order.
    columns, k = [], 0
    for i, f in enumerate(fields):
        if k < len(classes) and f[1] != '0' and re.fullmatch(re.escape(escape(f[0])) + r'(_\d+)*', names[k]):
            columns.append((k, i, f))
            k += 1
    if k != len(classes):
        return 'SKIP\t%s\t%s: its fields do not match ours' % (table, reader), []
    if len(records) != len(rows):
        return 'COUNT\t%s\t%s\t%d here, %d there' % (table, reader, len(rows), len(records)), []
    diffs = []
    want = renamed([f[0] for _, _, f in columns])
    if [escape(n) for n in want] != names:
        diffs.append('DIFF\t%s\tfield names\t%r\t%r' % (table, names, [escape(n) for n in want]))
    for c, i, (name, ftype, nullable) in columns:
        cls = classes[c]
        # dbfread does not read Visual FoxPro's length bit of V fields.
        if cls not in ('TStringField', 'TMemoField', 'TBlobField') or ftype == 'V':
            continue
        for r, (row, theirs) in enumerate(zip(rows, records)):
            v, cell = theirs[i], row[c]
            # dbfread does not read Visual FoxPro's _NullFlags: a null is a blank to it.
            if nullable and cell == '_':
                continue
            if cls == 'TStringField':
                expected = text_cell(v)
            elif ftype == 'F':
                # pxlib gives a formatted memo's whole blob: its text is a part of it.
                if v is not None and cell != '_' and cell not in memo_cell(v):
                    diffs.append('DIFF\t%s\t%d\t%s\t%r\tnot in %r' % (table, r + 1, name, cell[:60], v[:60]))
                    break
                continue
            elif ftype != 'M':
                continue
            elif isinstance(v, bytes):
                expected = '(MEMO)'  # a FoxPro picture or object block
            elif v is None and reader.endswith('without the .mb'):
                continue
            else:
                expected = memo_cell(v or '')
            if cell != expected:
                diffs.append('DIFF\t%s\t%d\t%s\t%r\t%r' % (table, r + 1, name, cell[:60], expected[:60]))
                break
    return 'OK\t%s\t%s' % (table, reader), diffs


for line in sys.stdin:
    table = line.rstrip('\n')
    if table:
        head, diffs = compare(table)
        print(head)
        for d in diffs:
            print(d)
    sys.stdout.flush()
