#!/usr/bin/env bash
# The committed PNG and SVG icons are still drawn from the program's own XPM
# pixels (app/icons); redrawing the XPMs without redrawing these fails here.
source "$(dirname "$0")/packaging_lib.sh"

command -v python3 >/dev/null || skip "python3 is missing"
python3 "$source/packaging/icons/draw_sizes.py" --check || fail "packaging/icons lag behind app/icons"
finish
