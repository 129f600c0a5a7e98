#!/usr/bin/env bash
# Writes everything lumtabra-cli makes of every table under a folder into OUT:
# for each table its page in the default order and in every order a sort list
# can name, the UTF-8 and the escaped page, --info, and the page under the C
# locale; for each run its standard output, standard error and exit status.
# Last, one batch run over all tables into one folder. Two builds compared with
# compare_corpus_pages.sh must write into the same OUT, since messages name it.
# Usage: corpus_pages.sh CLI TABLES OUT
set -euo pipefail
cli=$(realpath "$1") tables=$(realpath "$2") out=$3
rm -rf "$out"
mkdir -p "$out"
out=$(realpath "$out")
export LC_ALL=ru_RU.UTF-8

# run DIR NAME ARGS...: one run, its three results beside its page.
run() {
  local dir=$1 name=$2
  shift 2
  set +e
  "$cli" "$@" >"$dir/$name.out" 2>"$dir/$name.err"
  echo $? >"$dir/$name.rc"
  set -e
}

list=()
while IFS= read -r -d '' t; do
  case "${t,,}" in
    *.txt) [ -e "${t%.*}.sch" ] || [ -e "${t%.*}.SCH" ] || continue ;;
  esac
  list+=("$t")
done < <(find "$tables" -type f \( -iname '*.db' -o -iname '*.dbf' -o -iname '*.txt' \) -print0 | sort -z)

n=0
for t in "${list[@]}"; do
  n=$((n + 1))
  d=$out/$(printf '%04d' "$n")
  mkdir "$d"
  printf '%s\n' "${t#"$tables"/}" >"$d/table"
  run "$d" info --info "$t"
  run "$d" default -o "$d/default.html" "$t"
  run "$d" utf8 --encoding utf-8 -o "$d/utf8.html" "$t"
  run "$d" escape --escape -o "$d/escape.html" "$t"
  LC_ALL=C run "$d" c-locale -o "$d/c-locale.html" "$t"
  # Every index a sort list can name: the key fields of each listed index.
  k=0
  while IFS=$'\t' read -r _ key options; do
    [[ $options == *expression* || -z $key ]] && continue
    k=$((k + 1))
    printf '%s\n' "$key" >"$d/order$k.key"
    run "$d" "order$k" -s "$key" -o "$d/order$k.html" "$t"
  done < <(sed -n '/^indexes:$/,/^records:/p' "$d/info.out" | sed '1d;$d' | sed 's/^  //')
done

mkdir "$out/batch"
run "$out/batch" run -j 8 -o "$out/batch/" "${list[@]}"
echo "corpus_pages: $n tables into $out"
