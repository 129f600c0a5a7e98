#!/usr/bin/env bash
# Times lumtabra-cli against its peers on the generated tables, side by side in
# one run: every round runs each command once, in turn, so a noisy moment hits
# all of them alike. Prints per size the median wall time and peak RSS of each
# command and the medians of the per-round ratios ours/peer, beside the targets.
#
#   bench/compare.sh [-b BUILD] [-c CLI] [-r ROUNDS] [-o RESULT.tsv] [SIZE...]   SIZE: 10k 100k 1m
#
# BUILD holds the tables and the bench programs; CLI is the lumtabra-cli to time
# (default BUILD/bin/lumtabra-cli).
#
# Needs: bench/make_tables.sh run first; pgdbf, python3-dbfread, /usr/bin/time.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build="$here/../build-bench"
rounds=5
raw=""
cli=""
while getopts "b:c:r:o:" opt; do
  case $opt in
    b) build=$OPTARG ;;
    c) cli=$OPTARG ;;
    r) rounds=$OPTARG ;;
    o) raw=$OPTARG ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -gt 0 ] || set -- 10k 100k 1m

bin="$build/bin"
cli=${cli:-$bin/lumtabra-cli}
tables="$build/tables"
out=$(mktemp -d "${TMPDIR:-/tmp}/lumtabra-bench.XXXXXX")
trap 'rm -rf "$out"' EXIT
samples="$out/samples.tsv"
: > "$samples"

# run SIZE ROUND NAME COMMAND...: one timed run; stdout goes to a file, as the
# peers that print their result would write it.
run() {
  local size=$1 round=$2 name=$3; shift 3
  local start end
  start=$(date +%s%N)
  /usr/bin/time -f "%M" -o "$out/rss" "$@" > "$out/stdout" 2> "$out/stderr" || {
    echo "compare: $name failed: $*" >&2; cat "$out/stderr" >&2; exit 1; }
  end=$(date +%s%N)
  printf '%s\t%s\t%s\t%s\t%s\n' "$size" "$round" "$name" "$(( (end - start) / 1000 ))" "$(tail -n 1 "$out/rss")" >> "$samples"
}

for size in "$@"; do
  dbf="$tables/big3_$size.dbf"
  db="$tables/big7_$size.db"
  for f in "$dbf" "${dbf%.dbf}.mdx" "$db" "${db%.db}.X02"; do
    [ -f "$f" ] || { echo "compare: $f is missing (run bench/make_tables.sh $size)" >&2; exit 1; }
  done
  # The floor writes as many bytes as the page has: take them from one page first.
  "$cli" -o "$out/page3.html" "$dbf"
  "$cli" -o "$out/page7.html" "$db"
  bytes3=$(stat -c %s "$out/page3.html")
  bytes7=$(stat -c %s "$out/page7.html")
  cmp -s "$out/page3.html" <("$cli" -o - "$dbf") || { echo "compare: -o - differs from the file" >&2; exit 1; }
  printf '%s\tpage_bytes\t%s\t%s\n' "$size" "$bytes3" "$bytes7" >> "$out/pages.tsv"
  for round in $(seq "$rounds"); do
    echo "compare: $size round $round/$rounds" >&2
    run "$size" "$round" ours_dbf "$cli" -o "$out/o.html" "$dbf"
    run "$size" "$round" ours_dbf_tag "$cli" -s NAME -o "$out/o.html" "$dbf"
    run "$size" "$round" pgdbf pgdbf -s cp866 "$dbf"
    run "$size" "$round" dbfread /usr/bin/python3 "$here/dbfread_cells.py" "$dbf" "$out/o.txt"
    run "$size" "$round" floor_dbf "$bin/io_floor" "$dbf" "$bytes3" "$out/o.html"
    run "$size" "$round" floor_dbf_fsync "$bin/io_floor" --fsync "$dbf" "$bytes3" "$out/o.html"
    run "$size" "$round" ours_px "$cli" -o "$out/o.html" "$db"
    run "$size" "$round" ours_px_tag "$cli" -s NAME -o "$out/o.html" "$db"
    run "$size" "$round" pxlib "$bin/px_peer_dump" "$db" "$out/o.txt"
    run "$size" "$round" floor_px_fsync "$bin/io_floor" --fsync "$db" "$bytes7" "$out/o.html"
  done
done

[ -z "$raw" ] || cp "$samples" "$raw"

/usr/bin/python3 - "$samples" "$out/pages.tsv" <<'EOF'
import collections
import statistics
import sys

samples = collections.defaultdict(dict)   # (size, name) -> round -> (us, rss_kb)
for line in open(sys.argv[1]):
    size, rnd, name, us, rss = line.split('\t')
    samples[(size, name)][int(rnd)] = (int(us), int(rss))
pages = {}
for line in open(sys.argv[2]):
    size, _, b3, b7 = line.split('\t')
    pages[size] = (int(b3), int(b7))

ratios = [  # ours, peer, what the issue asks
    ('ours_dbf', 'pgdbf', '<= 0.50 (2x faster than pgdbf)'),
    ('ours_dbf', 'dbfread', '<= 0.05 (20x faster than dbfread)'),
    ('ours_dbf', 'floor_dbf_fsync', '<= 3 (within 3x of the I/O floor)'),
    ('ours_dbf', 'floor_dbf', '(floor without fsync, for reference)'),
    ('ours_dbf_tag', 'ours_dbf', '<= 1.3 (tag order vs physical)'),
    ('ours_px', 'pxlib', '<= 0.50 (2x faster than the pxlib dump)'),
    ('ours_px', 'floor_px_fsync', '(Paradox vs its I/O floor)'),
    ('ours_px_tag', 'ours_px', '(Paradox secondary index order vs physical)'),
]
sizes = list(dict.fromkeys(size for size, _ in samples))
for size in sizes:
    b3, b7 = pages[size]
    print(f'\n## {size} records (pages: dBASE {b3 / 1e6:.1f} MB, Paradox {b7 / 1e6:.1f} MB)\n')
    print('| command | median wall s | min s | median peak RSS MB |')
    print('|---|---:|---:|---:|')
    for (s, name), runs in samples.items():
        if s != size:
            continue
        wall = [us / 1e6 for us, _ in runs.values()]
        rss = [kb / 1024 for _, kb in runs.values()]
        print(f'| {name} | {statistics.median(wall):.3f} | {min(wall):.3f} | {statistics.median(rss):.1f} |')
    print('\n| ratio (median of per-round ratios) | value | target |')
    print('|---|---:|---|')
    for ours, peer, target in ratios:
        a, b = samples.get((size, ours)), samples.get((size, peer))
        if not a or not b:
            continue
        per_round = [a[r][0] / b[r][0] for r in a if r in b]
        print(f'| {ours} / {peer} | {statistics.median(per_round):.2f} | {target} |')
    rss = statistics.median(kb for _, kb in samples[(size, 'ours_dbf')].values()) / 1024
    print(f'\nours_dbf peak RSS {rss:.1f} MB (target < 64 MB at every size)')
EOF
