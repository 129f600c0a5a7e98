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

# The X server picks a free display itself and names it on descriptor 3, so two
# runs at once never meet on one display.
scratch=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1024x600x24 -nolisten tcp 3>"$scratch/display" >/dev/null 2>&1 &
xvfb=$!
app=
wm=
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null || true
  [ -n "$wm" ] && kill "$wm" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
for _ in $(seq 100); do [ -s "$scratch/display" ] && break; sleep 0.05; done
[ -s "$scratch/display" ] || { echo "screenshot: the virtual X server did not start" >&2; exit 1; }
export DISPLAY=:$(head -n 1 "$scratch/display")
for _ in $(seq 50); do xwininfo -root >/dev/null 2>&1 && break; sleep 0.1; done
# Whether window $1 is taken in by the window manager (it sets WM_STATE then).
managed() { xprop -id "$1" WM_STATE 2>/dev/null | grep -q 'window state: Normal'; }
# The id of the first window captioned $1, if any.
window_named() { xwininfo -root -tree 2>/dev/null | awk -v name="\"$1\"" 'index($0, name) && !found {print $1; found = 1}' || true; }

if command -v openbox >/dev/null; then
  openbox --sm-disable >/dev/null 2>&1 &
  wm=$!
  # Openbox announces itself before it takes windows in, and a window mapped in
  # between is never framed: a probe window, started again when it is lost,
  # tells when it is ready.
  ready=
  for _ in 1 2 3 4 5; do
    xmessage -title lumtabra-probe -geometry +0+0 probe >/dev/null 2>&1 &
    probe=$!
    for _ in $(seq 20); do
      probe_id=$(window_named lumtabra-probe)
      [ -n "$probe_id" ] && managed "$probe_id" && { ready=1; break; }
      sleep 0.1
    done
    kill "$probe" 2>/dev/null || true
    wait "$probe" 2>/dev/null || true
    [ -n "$ready" ] && break
  done
  [ -n "$ready" ] || { echo "screenshot: the window manager never took a window in" >&2; exit 1; }
fi

# The window, started again should the window manager still lose it.
id=
for _ in 1 2 3; do
  QT_QPA_PLATFORM=xcb LC_ALL=${LC_ALL:-ru_RU.UTF-8} "$bin" &
  app=$!
  id=
  for _ in $(seq 100); do
    id=$(window_named "Lumtabra 2.0")
    if [ -n "$id" ] && { [ -z "$wm" ] || managed "$id"; }; then break; fi
    id=
    sleep 0.1
  done
  [ -n "$id" ] && break
  kill "$app" 2>/dev/null || true
  wait "$app" 2>/dev/null || true
  app=
done
[ -n "$id" ] || { echo "screenshot: no window captioned \"Lumtabra 2.0\" appeared" >&2; exit 1; }
if [ -n "$wm" ]; then
  # Framed once the window manager has told the window its frame.
  for _ in $(seq 50); do xprop -id "$id" _NET_FRAME_EXTENTS 2>/dev/null | grep -q = && break; sleep 0.1; done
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
