#!/usr/bin/env bash
# The Windows tests, run by `test.sh --windows` on one virtual screen (xvfb-run):
# the core tests and the window's under Wine, the smoke test of lumtabra.exe,
# and the corpus pages against the Linux ones.
# Usage: run.sh LINUX_BUILD_DIR WIN32_BUILD_DIR [CTEST ARGS...]
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)
build_dir=$1 win32_dir=$2
shift 2

# A Wine of its own in the build folder, booted before any test so that its
# background processes hold none of ctest's pipes and stay on this screen. The
# Russian locale gives the ANSI code page the program is made for, Windows-1251.
export WINEPREFIX="$root/$win32_dir/wine" WINEDEBUG=-all LC_ALL=ru_RU.UTF-8
mkdir -p "$WINEPREFIX"
wineserver -k >/dev/null 2>&1 || true
wineserver -p >/dev/null 2>&1 </dev/null || true
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
wineboot -i >/dev/null 2>&1 </dev/null || true
wine cmd /c exit >/dev/null 2>&1 </dev/null || true

excluded=$(grep -v '^#' tests/win32/linux_peer_tests.txt | paste -sd '|')
(cd "$win32_dir" && ctest --output-on-failure -j "$(nproc)" -E "$excluded" "$@")
tests/win32/smoke.sh "$win32_dir/bin"
# The corpus the Linux build was pointed at (LUMTABRA_SHARED_DIR in its cache).
shared=$(sed -n 's/^LUMTABRA_SHARED_DIR:[A-Z]*=//p' "$build_dir/CMakeCache.txt" 2>/dev/null)
shared=${shared:-../shared}
if [ -d "$shared/corpus" ]; then
  tests/win32/pages_match.sh "$build_dir/bin/lumtabra-cli" "$win32_dir/bin/lumtabra-cli.exe" "$shared/corpus" \
    "$win32_dir/pages"
else
  echo "run.sh: no shared corpus in $shared/corpus, so the pages are not compared; point the build at the" \
    "folder that holds corpus/ with cmake -B $build_dir -DLUMTABRA_SHARED_DIR=/path/to/shared" >&2
fi
