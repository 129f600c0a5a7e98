# Writes a dBASE-family table with Debian's python3-dbf, for the tests that read
# what a real writer made. Imported by the tests' own scripts.
import os

import dbf


def make(out, name, spec, rows, dbf_type, codepage, deleted=(), memo_size=None):
    kw = {'dbf_type': dbf_type, 'codepage': codepage}
    if memo_size:
        kw['memo_size'] = memo_size
    t = dbf.Table(os.path.join(out, name), spec, **kw)
    t.open(dbf.READ_WRITE)
    for r in rows:
        t.append(r)
    for i in deleted:
        dbf.delete(t[i])
    t.close()
