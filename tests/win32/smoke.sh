#!/usr/bin/env bash
# Starts lumtabra.exe under Wine on a virtual screen, finds its window by the
# caption "Lumtabra 2.0", checks its place and outer size, optionally takes a
# picture of it, closes it and expects the program to end with 0.
# Usage: smoke.sh WINDOWS_BIN_FOLDER [SCREENSHOT.png]
set -euo pipefail
bin=$1 shot=${2:-}
export WINEDEBUG=${WINEDEBUG:--all}

display=
for n in $(seq 90 120); do
  if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then display=:$n; break; fi
done
[ -n "$display" ] || { echo "smoke: no free display"; exit 1; }
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
app=
cleanup() {
  [ -z "$app" ] || kill "$app" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT
export DISPLAY=$display
sleep 1

# Wine draws the Windows frame itself, as the system would.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f >/dev/null 2>&1
wine "$bin/lumtabra.exe" >/dev/null 2>&1 &
app=$!

geometry=$(wine "$bin/find_window.exe" "Lumtabra 2.0" 30 | tr -d '\r') || { echo "smoke: no window captioned Lumtabra 2.0"; exit 1; }
if [ "$geometry" != "192 114 435 384" ]; then
  echo "smoke: window at/size '$geometry', expected '192 114 435 384'"
  exit 1
fi
# The task-bar button's window bears the application title.
wine "$bin/find_window.exe" "Lumtabra" 5 >/dev/null || { echo "smoke: no application window titled Lumtabra"; exit 1; }

if [ -n "$shot" ]; then
  sleep 1
  import -window root -crop 435x384+192+114 +repage "$shot"
fi

wine "$bin/find_window.exe" "Lumtabra 2.0" 5 --close >/dev/null
status=0
wait "$app" || status=$?
app=
if [ "$status" -ne 0 ]; then
  echo "smoke: lumtabra.exe ended with $status"
  exit 1
fi
echo "smoke: window 'Lumtabra 2.0' at 192,114, 435 x 384; closed with 0"
