#!/usr/bin/env bash
# Writes a page for every table under a folder with the Linux lumtabra-cli and
# with lumtabra-cli.exe under Wine, and compares the pages byte for byte (and
# the exit status of each folder's run). Both read the same regional values:
# the C locale's fall-backs on Linux, the same values in Wine's registry.
# Usage: pages_match.sh LINUX_CLI WINDOWS_CLI TABLES_FOLDER WORK_FOLDER
set -euo pipefail
linux_cli=$1 windows_cli=$2 tables=$3 work=$4

winpath() { printf 'Z:%s' "${1//\//\\}"; }

rm -rf "$work"
mkdir -p "$work"
export WINEDEBUG=${WINEDEBUG:--all}
key='HKCU\Control Panel\International'
for kv in sDecimal=. sThousand=, sCurrency= iCurrency=0 iNegCurr=0 iCurrDigits=0 sDate=/ \
          sShortDate=m/d/yy sTime=: s1159=am s2359=pm iTLZero=0 iTime=0 iTimePrefix=0; do
  wine reg add "$key" /v "${kv%%=*}" /d "${kv#*=}" /f >/dev/null 2>&1
done

folders=0 pages=0 differ=0
while IFS= read -r -d '' folder; do
  mapfile -d '' list < <(find "$folder" -maxdepth 1 -type f \( -iname '*.db' -o -iname '*.dbf' \) -print0 | sort -z)
  [ ${#list[@]} -gt 0 ] || continue
  folders=$((folders + 1))
  out="$work/$folders"
  mkdir -p "$out/linux" "$out/windows"
  wlist=()
  for t in "${list[@]}"; do wlist+=("$(winpath "$t")"); done
  set +e
  LC_ALL=C "$linux_cli" -o "$out/linux" "${list[@]}" >/dev/null 2>"$out/linux.err"
  lrc=$?
  wine "$windows_cli" -o "$(winpath "$out/windows")" "${wlist[@]}" >/dev/null 2>"$out/windows.err"
  wrc=$?
  set -e
  if [ "$lrc" -ne "$wrc" ]; then
    echo "exit status differs in $folder: linux $lrc, windows $wrc"
    differ=$((differ + 1))
  fi
  while IFS= read -r -d '' name; do
    pages=$((pages + 1))
    if ! cmp -s "$out/linux/$name" "$out/windows/$name"; then
      echo "page differs: $folder/$name"
      differ=$((differ + 1))
    fi
  done < <(find "$out/linux" "$out/windows" -type f -printf '%f\0' | sort -zu)
done < <(find "$tables" -type d -print0 | sort -z)

echo "pages_match: $folders folders, $pages pages, $differ differences"
[ "$differ" -eq 0 ]
