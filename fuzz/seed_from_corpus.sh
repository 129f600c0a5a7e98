#!/bin/sh
# Packs every table under a folder, with its companions, into fuzz seeds the
# way each target splits its input, for a longer local run. The output is not
# committed: real tables stay out of the project.
#
#   fuzz/seed_from_corpus.sh dbase|paradox|text FOLDER [OUT] [MAX_BYTES]
#
# OUT defaults to fuzz/local/<target>; tables whose packed seed would exceed
# MAX_BYTES (default 262144) are left out, as libFuzzer runs them slowly.
set -eu
if [ $# -lt 2 ]; then
  echo "usage: $0 dbase|paradox|text FOLDER [OUT] [MAX_BYTES]" >&2
  exit 2
fi
target=$1
folder=$2
out=${3:-$(dirname "$0")/local/$target}
max=${4:-262144}
mkdir -p "$out"
exec python3 - "$target" "$folder" "$out" "$max" <<'EOF'
import hashlib, os, struct, sys

target, folder, out, limit = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])

def companions(path):
    """Files beside `path` with the same stem, by upper-cased extension."""
    d, name = os.path.split(path)
    stem = os.path.splitext(name)[0].upper()
    found = {}
    for other in os.listdir(d or "."):
        s, e = os.path.splitext(other)
        if s.upper() == stem and e:
            found.setdefault(e.upper(), os.path.join(d, other))
    return found

def read(path):
    with open(path, "rb") as f:
        return f.read()

def u32(n):
    return struct.pack("<I", n)

def seeds(path):
    beside = companions(path)
    ext = os.path.splitext(path)[1].upper()
    if target == "dbase" and ext == ".DBF":
        memo_ext = ".FPT" if ".FPT" in beside else ".DBT"
        index_ext = ".CDX" if ".CDX" in beside else ".MDX"
        fox = ".FPT" in beside or ".CDX" in beside
        flags = (memo_ext == ".FPT") | ((index_ext == ".CDX") << 1) | (fox << 2)
        dbf = read(path)
        memo = read(beside[memo_ext]) if memo_ext in beside else b""
        index = read(beside[index_ext]) if index_ext in beside else b""
        yield bytes([flags]) + u32(len(dbf)) + dbf + u32(len(memo)) + memo + index
    elif target == "paradox" and ext == ".DB":
        db = read(path)
        px = read(beside[".PX"]) if ".PX" in beside else b""
        mb = read(beside[".MB"]) if ".MB" in beside else b""
        # One seed per secondary index (the target takes one), else one without.
        secondaries = sorted(e for e in beside if e[:2] == ".X" and e != ".PX" and len(e) == 4)
        for e in secondaries or [None]:
            kind = 1 if e and e[2] == "G" else 0
            index = read(beside[e]) if e else b""
            yield (bytes([kind]) + u32(len(db)) + u32(len(px)) + u32(len(mb)) + u32(len(index)) +
                   db + px + mb + index)
    elif target == "text" and ext == ".TXT":
        sch = read(beside[".SCH"]) if ".SCH" in beside else b""
        yield u32(len(sch)) + sch + read(path)

count = 0
for root, _, files in os.walk(folder):
    for name in sorted(files):
        for seed in seeds(os.path.join(root, name)):
            if len(seed) > limit:
                continue
            digest = hashlib.sha1(seed).hexdigest()
            with open(os.path.join(out, digest), "wb") as f:
                f.write(seed)
            count += 1
print(f"{count} seeds in {out}")
EOF
