#!/usr/bin/env bash
# Sets everything up and runs every test. `--sanitize` builds and runs the suite
# once more under AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer.
set -euo pipefail
cd "$(dirname "$0")"

sanitize=0
args=()
for a in "$@"; do
  case "$a" in
    --sanitize) sanitize=1 ;;
    *) args+=("$a") ;;
  esac
done

scripts/setup.sh
(cd build && ctest --output-on-failure -j "$(nproc)" ${args[@]+"${args[@]}"})

if [ "$sanitize" -eq 1 ]; then
  LUMTABRA_BUILD_DIR=build-sanitize LUMTABRA_CMAKE_ARGS="-DLUMTABRA_SANITIZE=ON" scripts/setup.sh
  (cd build-sanitize &&
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      ctest --output-on-failure -j "$(nproc)" ${args[@]+"${args[@]}"})
fi
