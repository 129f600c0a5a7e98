#!/usr/bin/env bash
# Generates the benchmark tables, deterministic by seed, into BUILD/tables:
#   big3_<size>.dbf + .mdx   dBASE III, cp866, a production index with a tag on NAME
#   big7_<size>.db  + .px + .X02   keyed Paradox 7, cp866, a secondary index on NAME
# for the sizes 10k, 100k and 1m (or those given). A table is kept while it is
# newer than its generators.
#
#   bench/make_tables.sh [-b BUILD] [-s SEED] [SIZE...]     SIZE: 10k 100k 1m or a number
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build="$here/../build-bench"
seed=7
while getopts "b:s:" opt; do
  case $opt in
    b) build=$OPTARG ;;
    s) seed=$OPTARG ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -gt 0 ] || set -- 10k 100k 1m

gen_px="$build/bin/gen_px"
[ -x "$gen_px" ] || { echo "make_tables: build gen_px first (cmake -DLUMTABRA_BENCH=ON, target gen_px)" >&2; exit 1; }
mkdir -p "$build/tables"
cd "$build/tables"

count_of() {
  case $1 in
    *k) echo $((${1%k} * 1000)) ;;
    *m) echo $((${1%m} * 1000000)) ;;
    *) echo "$1" ;;
  esac
}

stale() {  # stale TARGET SOURCE...
  local target=$1; shift
  [ -f "$target" ] || return 0
  for s in "$@"; do [ "$s" -nt "$target" ] && return 0; done
  return 1
}

for size in "$@"; do
  n=$(count_of "$size")
  if stale "big3_$size.mdx" "$here/gen_dbf.pl" "$here/gen_mdx.py"; then
    echo "make_tables: big3_$size.dbf ($n records)" >&2
    start=$(date +%s.%N)
    perl "$here/gen_dbf.pl" "$n" "$seed" "big3_$size.dbf"
    /usr/bin/python3 "$here/gen_mdx.py" "big3_$size.dbf" NAME
    echo "make_tables:   $(echo "$(date +%s.%N) - $start" | bc) s" >&2
  fi
  if stale "big7_$size.X02" "$gen_px"; then
    echo "make_tables: big7_$size.db ($n records)" >&2
    start=$(date +%s.%N)
    # pxlib stores the clock and stray stack addresses in the header: freeze
    # the one, fix the other (no address randomisation, empty environment,
    # the same relative argv).
    env -i PATH=/usr/bin:/bin setarch -R faketime -f '2001-02-03 04:05:06' \
      ../bin/gen_px "$n" "$seed" "big7_$size.db"
    echo "make_tables:   $(echo "$(date +%s.%N) - $start" | bc) s" >&2
  fi
done
ls -l "$build/tables" >&2
