#!/usr/bin/env bash
# Starts lumtabra on a virtual X server (under openbox when it is installed, so
# the window gets a frame), prints what the X server says about its window
# (caption, place, size, frame included) and saves a PNG of the framed window.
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
wm=
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null || true
  [ -n "$wm" ] && kill "$wm" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT
export DISPLAY=$display
for _ in $(seq 50); do xwininfo -root >/dev/null 2>&1 && break; sleep 0.1; done
if command -v openbox >/dev/null; then
  openbox --sm-disable >/dev/null 2>&1 &
  wm=$!
  for _ in $(seq 50); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break; sleep 0.1; done
fi

QT_QPA_PLATFORM=xcb LC_ALL=${LC_ALL:-ru_RU.UTF-8} "$bin" &
app=$!
id=
for _ in $(seq 100); do
  id=$(xwininfo -root -tree 2>/dev/null | awk '/"Lumtabra 2.0"/ && !found {print $1; found = 1}' || true)
  [ -n "$id" ] && break
  sleep 0.1
done
[ -n "$id" ] || { echo "screenshot: no window captioned \"Lumtabra 2.0\" appeared" >&2; exit 1; }
if [ -n "$wm" ]; then
  # Framed once the window manager has told the window its frame.
  for _ in $(seq 100); do xprop -id "$id" _NET_FRAME_EXTENTS 2>/dev/null | grep -q = && break; sleep 0.1; done
fi
sleep 1
echo "client area:"
xwininfo -id "$id" | grep -E 'Window id|Absolute upper-left|Width|Height'
xprop -id "$id" WM_NAME _NET_WM_NAME WM_CLASS _NET_FRAME_EXTENTS 2>/dev/null || true
# The outermost window below the root is the frame (the window itself without a
# window manager).
frame=$id
while :; do
  parent=$(xwininfo -tree -id "$frame" | awk '/Parent window id:/ {print $4}')
  root=$(xwininfo -tree -id "$frame" | awk '/Root window id:/ {print $4}')
  [ "$parent" = "$root" ] && break
  frame=$parent
done
echo "outer window, frame included:"
xwininfo -id "$frame" | grep -E 'Absolute upper-left|Width|Height'
mkdir -p "$(dirname "$out")"
for _ in 1 2 3 4 5; do import -window "$frame" "$out" 2>/dev/null && break; sleep 0.5; done
[ -s "$out" ] || { echo "screenshot: could not take the picture" >&2; exit 1; }
echo "screenshot: saved $out"
