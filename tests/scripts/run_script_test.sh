#!/usr/bin/env bash
# run.sh as a new user meets it: called from another folder with relative
# paths, it takes them from that folder and, the build being up to date, says
# nothing but what lumtabra-cli says; without a display the window ends with
# status 1 and a plain message instead of Qt's abort.
source "$(dirname "$0")/scratch_clone.sh"

mkdir -p "$scratch/elsewhere/tables"
cp "$clone"/samples/price.* "$scratch/elsewhere/tables/"
cd "$scratch/elsewhere"

../clone/run.sh tables/price.dbf -o price.html >"$scratch/out" 2>"$scratch/err" || fail "run.sh ended with $?"
[ ! -s "$scratch/err" ] || fail "run.sh wrote to standard error with the build up to date: $(cat "$scratch/err")"
[ ! -s "$scratch/out" ] || fail "run.sh wrote to standard output: $(cat "$scratch/out")"
if [ -f price.html ]; then
  cmp -s price.html <("$build/bin/lumtabra-cli" -o - tables/price.dbf) || fail "run.sh wrote another page"
else
  fail "run.sh left no price.html in the folder it was called from"
fi
[ ! -e "$clone/price.html" ] && [ ! -e "$clone/tables" ] || fail "run.sh worked in its own folder"

if [ "$gui" = ON ]; then
  # A display number no X server serves.
  free=4242
  while [ -e "/tmp/.X11-unix/X$free" ] || [ -e "/tmp/.X$free-lock" ]; do free=$((free + 1)); done
  while IFS='|' read -r what display program; do
    if [ -n "$display" ]; then set_display=("DISPLAY=$display"); else set_display=(-u DISPLAY); fi
    env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "${set_display[@]}" "$program" >"$scratch/out" 2>"$scratch/err" &&
      status=0 || status=$?
    [ "$status" -eq 1 ] || fail "$what: exit status $status, not 1"
    message=$(cat "$scratch/err")
    [ "$(wc -l <<<"$message")" -eq 3 ] &&
      grep -q '^lumtabra: the window needs a graphical display' <<<"$message" &&
      grep -qF 'xvfb-run lumtabra' <<<"$message" && grep -qF 'ssh -X' <<<"$message" &&
      grep -q '^lumtabra-cli makes the same pages without a display' <<<"$message" ||
      fail "$what: not the plain message: $message"
  done <<CASES
run.sh without DISPLAY||../clone/run.sh
run.sh with a display nobody serves|:$free|../clone/run.sh
lumtabra without DISPLAY||$build/bin/lumtabra
lumtabra with a display nobody serves|:$free|$build/bin/lumtabra
CASES
fi
finish
