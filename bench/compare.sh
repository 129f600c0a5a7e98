#!/usr/bin/env bash
# Times lumtabra-cli against its peers on the generated tables, side by side in
# one run: every round runs each command once, in turn, so a noisy moment hits
# all of them alike. Prints per size the median wall time and peak memory of
# each command (anonymous and file-backed apart) and the medians of the
# per-round ratios ours/peer, beside the targets.
#
#   bench/compare.sh [-b BUILD] [-c CLI] [-r ROUNDS] [-o RESULT.tsv] [-t "1 2 4 ..."] [-q] [SIZE...]
#
# SIZE: 10k 100k 1m. BUILD holds the tables and the bench programs; CLI is the
# lumtabra-cli to time (default BUILD/bin/lumtabra-cli). -t adds a scaling
# table: the physical-order pages at each of these thread counts, in rounds of
# their own. -q leaves out python3-dbfread (14 s a round at 1M).
#
# Before each timed command the previous one's output is removed and the file
# systems synced, outside the timing: otherwise a command pays for the
# writeback of the page before it, and the floor is no floor.
#
# Needs: bench/make_tables.sh run first; pgdbf, python3-dbfread, bc.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build="$here/../build-bench"
rounds=5
raw=""
cli=""
scaling=""
quick=0
while getopts "b:c:r:o:t:q" opt; do
  case $opt in
    b) build=$OPTARG ;;
    c) cli=$OPTARG ;;
    r) rounds=$OPTARG ;;
    o) raw=$OPTARG ;;
    t) scaling=$OPTARG ;;
    q) quick=1 ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -gt 0 ] || set -- 10k 100k 1m

bin="$build/bin"
cli=${cli:-$bin/lumtabra-cli}
tables="$build/tables"
[ -x "$bin/rss_peak" ] || { echo "compare: build the bench programs first (rss_peak)" >&2; exit 1; }
out=$(mktemp -d "${TMPDIR:-/tmp}/lumtabra-bench.XXXXXX")
trap 'rm -rf "$out"' EXIT
samples="$out/samples.tsv"
: > "$samples"

echo "# $(date -u '+%Y-%m-%d %H:%M UTC'): bench/compare.sh -r $rounds${scaling:+ -t \"$scaling\"} $*"
echo
echo "- machine: $(nproc) cores, $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)," \
  "$(free -g | awk '/^Mem:/ {print $2}') GiB, kernel $(uname -r)"
echo "- CLI: $cli ($("$cli" --version)); threads by default: $(nproc)"
echo "- load before: $(uptime | sed 's/.*load average: //')"

# run SIZE ROUND NAME COMMAND...: one timed run; stdout goes to a file, as the
# peers that print their result would write it.
run() {
  local size=$1 round=$2 name=$3; shift 3
  local start end max anon file code
  rm -f "$out/o.html" "$out/o.txt" "$out/stdout"
  sync
  start=$(date +%s%N)
  "$bin/rss_peak" "$out/rss" "$@" > "$out/stdout" 2> "$out/stderr" || {
    echo "compare: $name failed: $*" >&2; cat "$out/stderr" >&2; exit 1; }
  end=$(date +%s%N)
  read -r max anon file code < "$out/rss"
  printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$size" "$round" "$name" "$(( (end - start) / 1000 ))" \
    "$max" "$anon" "$file" >> "$samples"
}

for size in "$@"; do
  dbf="$tables/big3_$size.dbf"
  db="$tables/big7_$size.db"
  for f in "$dbf" "${dbf%.dbf}.mdx" "$db" "${db%.db}.X02"; do
    [ -f "$f" ] || { echo "compare: $f is missing (run bench/make_tables.sh $size)" >&2; exit 1; }
  done
  # The floor writes as many bytes as the page has: take them from one page
  # first, and check on the way that every road gives the same bytes.
  "$cli" --threads 1 -o "$out/page3.html" "$dbf"
  "$cli" --threads 1 -o "$out/page7.html" "$db"
  bytes3=$(stat -c %s "$out/page3.html")
  bytes7=$(stat -c %s "$out/page7.html")
  cmp -s "$out/page3.html" <("$cli" -o - "$dbf") || { echo "compare: the threaded page differs" >&2; exit 1; }
  cmp -s "$out/page7.html" <("$cli" -o - "$db") || { echo "compare: the threaded page differs" >&2; exit 1; }
  printf '%s\tpage_bytes\t%s\t%s\n' "$size" "$bytes3" "$bytes7" >> "$out/pages.tsv"
  for round in $(seq "$rounds"); do
    echo "compare: $size round $round/$rounds" >&2
    run "$size" "$round" ours_dbf "$cli" -o "$out/o.html" "$dbf"
    run "$size" "$round" ours_dbf_t1 "$cli" --threads 1 -o "$out/o.html" "$dbf"
    run "$size" "$round" ours_dbf_tag "$cli" -s NAME -o "$out/o.html" "$dbf"
    run "$size" "$round" ours_dbf_tag_t1 "$cli" --threads 1 -s NAME -o "$out/o.html" "$dbf"
    run "$size" "$round" pgdbf pgdbf -s cp866 "$dbf"
    [ "$quick" -eq 1 ] || run "$size" "$round" dbfread /usr/bin/python3 "$here/dbfread_cells.py" "$dbf" "$out/o.txt"
    run "$size" "$round" floor_dbf "$bin/io_floor" "$dbf" "$bytes3" "$out/o.html"
    run "$size" "$round" floor_dbf_fsync "$bin/io_floor" --fsync "$dbf" "$bytes3" "$out/o.html"
    run "$size" "$round" ours_px "$cli" -o "$out/o.html" "$db"
    run "$size" "$round" ours_px_t1 "$cli" --threads 1 -o "$out/o.html" "$db"
    run "$size" "$round" ours_px_tag "$cli" -s NAME -o "$out/o.html" "$db"
    run "$size" "$round" ours_px_tag_t1 "$cli" --threads 1 -s NAME -o "$out/o.html" "$db"
    run "$size" "$round" pxlib "$bin/px_peer_dump" "$db" "$out/o.txt"
    run "$size" "$round" floor_px_fsync "$bin/io_floor" --fsync "$db" "$bytes7" "$out/o.html"
  done
  if [ -n "$scaling" ]; then
    for round in $(seq "$rounds"); do
      echo "compare: $size scaling round $round/$rounds" >&2
      for n in $scaling; do
        run "$size" "$round" "scale_dbf_t$n" "$cli" --threads "$n" -o "$out/o.html" "$dbf"
        run "$size" "$round" "scale_px_t$n" "$cli" --threads "$n" -o "$out/o.html" "$db"
      done
    done
  fi
done

echo "- load after: $(uptime | sed 's/.*load average: //')"
[ -z "$raw" ] || cp "$samples" "$raw"

/usr/bin/python3 - "$samples" "$out/pages.tsv" "$scaling" <<'EOF'
import collections
import statistics
import sys

samples = collections.defaultdict(dict)   # (size, name) -> round -> (us, max_kb, anon_kb, file_kb)
for line in open(sys.argv[1]):
    size, rnd, name, us, peak, anon, file = line.split('\t')
    samples[(size, name)][int(rnd)] = (int(us), int(peak), int(anon), int(file))
pages = {}
for line in open(sys.argv[2]):
    size, _, b3, b7 = line.split('\t')
    pages[size] = (int(b3), int(b7))
scaling = sys.argv[3].split()

ratios = [  # ours, peer, what the issue asks
    ('ours_dbf', 'pgdbf', '<= 0.33 (3x faster than pgdbf)'),
    ('ours_dbf', 'floor_dbf_fsync', '<= 1.5 (the floor that reads the table, writes and flushes the page)'),
    ('ours_dbf', 'floor_dbf', '(floor without fsync, for reference)'),
    ('ours_dbf', 'dbfread', '(python3-dbfread, for reference)'),
    ('ours_dbf', 'ours_dbf_t1', '<= 1.0 at 10k and 100k (never slower than one thread)'),
    ('ours_dbf_tag', 'ours_dbf', '<= 1.3 (tag order vs physical)'),
    ('ours_dbf_tag_t1', 'ours_dbf_t1', '(the same on one thread, for reference)'),
    ('ours_px', 'pxlib', '<= 0.25 (4x faster than the pxlib dump)'),
    ('ours_px', 'floor_px_fsync', '(Paradox vs its floor, for reference)'),
    ('ours_px', 'ours_px_t1', '<= 1.0 at 10k and 100k (never slower than one thread)'),
    ('ours_px_tag', 'ours_px', '<= 1.3 (secondary index order vs physical)'),
    ('ours_px_tag_t1', 'ours_px_t1', '(the same on one thread, for reference)'),
]
mb = lambda kb: kb / 1024
sizes = list(dict.fromkeys(size for size, _ in samples))
for size in sizes:
    b3, b7 = pages[size]
    print(f'\n## {size} records (pages: dBASE {b3 / 1e6:.1f} MB, Paradox {b7 / 1e6:.1f} MB)\n')
    print('| command | median wall s | min s | peak RSS MB | peak RssAnon MB | peak RssFile MB |')
    print('|---|---:|---:|---:|---:|---:|')
    for (s, name), runs in samples.items():
        if s != size or name.startswith('scale_'):
            continue
        wall = [r[0] / 1e6 for r in runs.values()]
        med = lambda i: statistics.median(mb(r[i]) for r in runs.values())
        print(f'| {name} | {statistics.median(wall):.3f} | {min(wall):.3f} | {med(1):.1f} | {med(2):.1f} | {med(3):.1f} |')
    print('\n| ratio (median of per-round ratios) | value | target |')
    print('|---|---:|---|')
    for ours, peer, target in ratios:
        a, b = samples.get((size, ours)), samples.get((size, peer))
        if not a or not b:
            continue
        per_round = [a[r][0] / b[r][0] for r in a if r in b]
        print(f'| {ours} / {peer} | {statistics.median(per_round):.2f} | {target} |')
    anon = max((max(r[2] for r in runs.values()), name) for (s, name), runs in samples.items()
               if s == size and (name.startswith('ours_') or name.startswith('scale_')))
    print(f'\nlargest peak RssAnon of ours: {mb(anon[0]):.1f} MB ({anon[1]}; target < 64 MB at every size)')
    if scaling:
        print('\n| threads | dBASE median s | vs 1 thread | Paradox median s | vs 1 thread |')
        print('|---:|---:|---:|---:|---:|')
        one = {kind: samples.get((size, f'scale_{kind}_t{scaling[0]}')) for kind in ('dbf', 'px')}
        for n in scaling:
            cells = []
            for kind in ('dbf', 'px'):
                runs = samples.get((size, f'scale_{kind}_t{n}'))
                wall = statistics.median(r[0] / 1e6 for r in runs.values())
                ratio = statistics.median(runs[r][0] / one[kind][r][0] for r in runs if r in one[kind])
                cells += [f'{wall:.3f}', f'{ratio:.2f}']
            print(f'| {n} | ' + ' | '.join(cells) + ' |')
EOF
