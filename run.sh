#!/usr/bin/env bash
# Installs what is missing and builds the programs (not the tests: ./test.sh
# builds and runs those), then starts the window; with arguments, runs
# lumtabra-cli with them. Paths in the arguments are taken from the folder
# run.sh is called from. LUMTABRA_BUILD_DIR names the build folder, as for
# scripts/setup.sh.
set -euo pipefail
# The repository is where the script lies, a link to it followed.
root=$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")
"$root/scripts/setup.sh" --programs
build=${LUMTABRA_BUILD_DIR:-build}
[[ $build == /* ]] || build=$root/$build
if [ $# -eq 0 ]; then
  if [ ! -x "$build/bin/lumtabra" ]; then
    echo "run.sh: the window is not built here (configured with -DLUMTABRA_GUI=OFF); lumtabra-cli is: run.sh TABLE..." >&2
    exit 1
  fi
  exec "$build/bin/lumtabra"
fi
exec "$build/bin/lumtabra-cli" "$@"
