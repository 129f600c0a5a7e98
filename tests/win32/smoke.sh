#!/usr/bin/env bash
# Starts lumtabra.exe under Wine on a virtual screen, finds its window by the
# caption "Lumtabra 2.0", checks its place and outer size, optionally takes a
# picture of it, closes it and expects the program to end with 0.
# Usage: smoke.sh WINDOWS_BIN_FOLDER [SCREENSHOT.png]
set -euo pipefail
bin=$1 shot=${2:-}
export WINEDEBUG=${WINEDEBUG:--all}

# The screen Wine already uses (run.sh's), else a virtual one of our own.
xvfb=
if [ -z "${DISPLAY:-}" ]; then
  for n in $(seq 90 120); do
    if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then DISPLAY=:$n; break; fi
  done
  [ -n "${DISPLAY:-}" ] || { echo "smoke: no free display"; exit 1; }
  Xvfb "$DISPLAY" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  export DISPLAY
  sleep 1
fi
app=
cleanup() {
  [ -z "$app" ] || kill "$app" 2>/dev/null || true
  [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT

# Wine draws the Windows frame itself, as the system would.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f >/dev/null 2>&1
WINEDEBUG=${SMOKE_WINEDEBUG:-$WINEDEBUG} wine "$bin/lumtabra.exe" >"${SMOKE_LOG:-/dev/null}" 2>&1 &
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
