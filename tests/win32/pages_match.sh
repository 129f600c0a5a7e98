#!/usr/bin/env bash
# Writes a page for every table under a folder with the Linux lumtabra-cli and
# with lumtabra-cli.exe under Wine, and compares the pages byte for byte (and
# the exit status of each folder's run). Both read the same regional values:
# those of the C locale on Linux (mm/dd/yyyy, two currency decimals, a 24-hour
# clock with leading zeros, "." and ","), the same values in Wine's registry.
# Each table gets its page named on the command line: the folder form of -o
# still joins names with "/" alone.
# Usage: pages_match.sh LINUX_CLI WINDOWS_CLI TABLES_FOLDER WORK_FOLDER
set -euo pipefail
linux_cli=$1 windows_cli=$2 tables=$3 work=$4

winpath() { printf 'Z:%s' "${1//\//\\}"; }

rm -rf "$work"
mkdir -p "$work"
export WINEDEBUG=${WINEDEBUG:--all}
key='HKCU\Control Panel\International'
for kv in sDecimal=. sThousand=, sCurrency= iCurrency=0 iNegCurr=0 iCurrDigits=2 sDate=/ \
          sShortDate=mm/dd/yyyy sTime=: s1159=AM s2359=PM iTLZero=1 iTime=1 iTimePrefix=0 \
          sTimeFormat=HH:mm:ss; do
  wine reg add "$key" /v "${kv%%=*}" /d "${kv#*=}" /f >/dev/null 2>&1
done

# One run per table, each writing its page to a file of its own number.
tables_seen=0 differ=0
while IFS= read -r -d '' table; do
  tables_seen=$((tables_seen + 1))
  linux_page="$work/$tables_seen.linux.html" windows_page="$work/$tables_seen.windows.html"
  set +e
  LC_ALL=C "$linux_cli" -o "$linux_page" "$table" >/dev/null 2>>"$work/linux.err"
  lrc=$?
  wine "$windows_cli" -o "$(winpath "$windows_page")" "$(winpath "$table")" >/dev/null 2>>"$work/windows.err"
  wrc=$?
  set -e
  if [ "$lrc" -ne "$wrc" ]; then
    echo "exit status differs for $table: linux $lrc, windows $wrc"
    differ=$((differ + 1))
  elif [ -e "$linux_page" ] || [ -e "$windows_page" ]; then
    if ! cmp -s "$linux_page" "$windows_page"; then
      echo "page differs for $table ($linux_page, $windows_page)"
      differ=$((differ + 1))
    fi
  fi
done < <(find "$tables" -type f \( -iname '*.db' -o -iname '*.dbf' \) -print0 | sort -z)

echo "pages_match: $tables_seen tables, $differ differences"
[ "$tables_seen" -gt 0 ] && [ "$differ" -eq 0 ]
