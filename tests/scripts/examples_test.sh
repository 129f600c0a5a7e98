#!/usr/bin/env bash
# Every example of the README (its sh blocks) and of the man pages (their .EX
# blocks) runs as written, in a scratch clone, on the sample the repository
# ships: each block as one script, which must end with status 0 and write
# nothing to standard error. Window examples must start and stay open (on
# Qt's offscreen platform). Command lines that are not run are listed, with
# why, in examples_not_run.txt. The sample itself is what its script writes.
source "$(dirname "$0")/scratch_clone.sh"

# The folder the man pages' examples (and the README's batch example) assume:
# the sample, a folder of tables in both letter cases, and the settings file the
# man page shows.
work=$scratch/work
mkdir -p "$work/tables" "$scratch/home"
for ext in dbf dbt mdx; do
  cp "$clone/samples/price.$ext" "$work/"
  cp "$clone/samples/price.$ext" "$work/tables/"
  cp "$clone/samples/price.$ext" "$work/tables/PRICE.${ext^^}"
done

# Blocks as "\x01 FILE:LINE" lines, each followed by its command lines. A man
# page block with "$ " prompts shows output too: only the prompted lines run.
unescape='{ gsub(/\\-/, "-"); gsub(/\\\(dq/, "\""); gsub(/\\\(aq/, "\047"); gsub(/\\&/, ""); gsub(/\\e/, "\\") }'
(cd "$clone" && {
  awk '/^ *```sh *$/ { block = 1; print "\001 " FILENAME ":" FNR; next }
       block && /^ *``` *$/ { block = 0; next }
       block { sub(/^ +/, ""); sub(/[ \t]+#[ \t].*$/, ""); if ($0 != "") print }' README.md
  for page in packaging/*.1; do
    awk "$unescape"'
         /^\.EX/ { block = 1; n = 0; prompts = 0; start = FNR; next }
         block && /^\.EE/ {
           block = 0; print "\001 " FILENAME ":" start
           for (i = 1; i <= n; i++) {
             if (!prompts) print lines[i]
             else if (lines[i] ~ /^\$ /) print substr(lines[i], 3)
           }
           next
         }
         block { lines[++n] = $0; if ($0 ~ /^\$ /) prompts = 1 }' "$page"
  done
}) >"$scratch/blocks"
# The settings file the man page shows with "cat look.conf".
(cd "$clone" && awk "$unescape"'
  /^\$ cat look.conf$/ { show = 1; next }
  show && /^(\$ |\.EE)/ { show = 0 }
  show' packaging/lumtabra-cli.1) >"$work/look.conf"
grep -q 'title = ' "$work/look.conf" || fail "no look.conf in the man page's examples"

declare -A not_run=() seen=()
while IFS= read -r entry; do
  not_run["${entry%%  #*}"]=1
done < <(grep -v '^#' "$(dirname "$0")/examples_not_run.txt")

# One script per block, run in the clone's root, or in the work folder when it
# names the settings file or the folder of tables (the man pages' always).
run_block() {
  local where=$1 script=$2 folder
  [ -s "$script.lines" ] || return 0
  folder=$clone
  if [[ $where != README.md:* ]] || grep -q -e 'look\.conf' -e 'tables/' "$script.lines"; then folder=$work; fi
  {
    echo 'set -eE'
    echo 'trap '\''echo "failed: $BASH_COMMAND" >&2'\'' ERR'
    # The window runs until closed: it must start and still be open after a while.
    echo 'window() { local s=0; QT_QPA_PLATFORM=offscreen timeout 3 "$@" >/dev/null 2>&1 || s=$?;'
    echo '  [ "$s" -eq 124 ] || { echo "the window did not stay open: $* (status $s)" >&2; return 1; }; }'
    cat "$script.lines"
  } >"$script"
  local status=0
  (cd "$folder" && HOME=$scratch/home PATH="$build/bin:$PATH" LC_ALL=C.UTF-8 bash "$script") \
    >"$script.out" 2>"$script.err" || status=$?
  [ "$status" -eq 0 ] || fail "$where: ended with $status: $(cat "$script.err")"
  [ "$status" -ne 0 ] || [ ! -s "$script.err" ] || fail "$where: wrote to standard error: $(cat "$script.err")"
}

blocks=0
where=
script=
while IFS= read -r line; do
  if [[ $line == $'\001 '* ]]; then
    [ -z "$where" ] || run_block "$where" "$script"
    where=${line#$'\001 '}
    blocks=$((blocks + 1))
    script=$scratch/block$blocks.sh
    : >"$script.lines"
    continue
  fi
  if [ -n "${not_run[$line]+x}" ]; then
    seen["$line"]=1
  elif [ "$line" = ./run.sh ] || [ "${line%% *}" = lumtabra ]; then
    echo "window $line" >>"$script.lines"
  else
    echo "$line" >>"$script.lines"
  fi
done <"$scratch/blocks"
[ -z "$where" ] || run_block "$where" "$script"
[ "$blocks" -gt 5 ] || fail "only $blocks example blocks found"

for entry in "${!not_run[@]}"; do
  [ -n "${seen[$entry]+x}" ] || fail "examples_not_run.txt lists a line no document has any more: $entry"
done
# What the examples made: the folder pages of both cases, the sorted page.
[ -f "$work/pages/price.html" ] && [ -f "$work/pages/PRICE.html" ] || fail "the folder example missed a table"
[ -f "$work/price.html" ] && [ -f "$clone/samples/price.html" ] || fail "no price.html from the sorted example"
# The sample is what its script writes, byte for byte, index included.
if /usr/bin/python3 -c 'import dbf' 2>/dev/null; then
  /usr/bin/python3 "$clone/scripts/make_sample.py" "$scratch/remade" 2>/dev/null || fail "make_sample.py failed"
  for ext in dbf dbt mdx; do
    cmp -s "$scratch/remade/price.$ext" "$clone/samples/price.$ext" || fail "make_sample.py writes another price.$ext"
  done
fi
# The Debian package the README installs is the one cpack names.
version=$("$build/bin/lumtabra-cli" --version | awk '{print $2}')
grep -q "lumtabra_${version}-1_" "$clone/README.md" || fail "the README installs another package than lumtabra_${version}-1"
finish
