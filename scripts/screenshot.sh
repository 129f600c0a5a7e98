#!/usr/bin/env bash
# Starts lumtabra on a virtual X server, prints what the X server says about its
# window (caption, place, size) and saves a PNG of the window.
#   scripts/screenshot.sh [BUILD_DIR] [OUTPUT_PNG]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
out=${2:-docs/images/window.png}
bin="$build/bin/lumtabra"
[ -x "$bin" ] || { echo "screenshot: $bin is not built" >&2; exit 1; }
for tool in Xvfb xwininfo import; do
  command -v "$tool" >/dev/null || { echo "screenshot: $tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
done

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1024x600x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
app=
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT
export DISPLAY=$display
for _ in $(seq 50); do xwininfo -root >/dev/null 2>&1 && break; sleep 0.1; done

QT_QPA_PLATFORM=xcb LC_ALL=${LC_ALL:-ru_RU.UTF-8} "$bin" &
app=$!
id=
for _ in $(seq 100); do
  id=$(xwininfo -root -tree 2>/dev/null | awk '/"Lumtabra 2.0"/ {print $1; exit}')
  [ -n "$id" ] && break
  sleep 0.1
done
[ -n "$id" ] || { echo "screenshot: no window captioned \"Lumtabra 2.0\" appeared" >&2; exit 1; }
sleep 1
xwininfo -id "$id" | grep -E 'Window id|Absolute upper-left|Width|Height'
xprop -id "$id" WM_NAME _NET_WM_NAME WM_CLASS 2>/dev/null || true
mkdir -p "$(dirname "$out")"
import -window "$id" "$out"
echo "screenshot: saved $out"
