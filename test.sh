#!/usr/bin/env bash
# Sets everything up and runs every test. `--sanitize` builds and runs the suite
# once more under AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer.
# `--tsan` builds the programs and tests under ThreadSanitizer and runs the tests
# of what runs on several threads (labelled `threads`).
# `--windows` also cross-builds the Windows programs with mingw-w64 and runs the
# core tests, a smoke test of lumtabra.exe and a byte-for-byte comparison of
# the corpus pages with the Linux ones under Wine (tests/win32/).
# LUMTABRA_BUILD_DIR, LUMTABRA_SANITIZE_BUILD_DIR, LUMTABRA_TSAN_BUILD_DIR and
# LUMTABRA_WIN32_BUILD_DIR choose the build folders; LUMTABRA_WERROR=1 builds all of them with warnings
# as errors.
set -euo pipefail
cd "$(dirname "$0")"
root=$(pwd)

sanitize=0
tsan=0
windows=0
args=()
for a in "$@"; do
  case "$a" in
    --sanitize) sanitize=1 ;;
    --tsan) tsan=1 ;;
    --windows) windows=1 ;;
    *) args+=("$a") ;;
  esac
done

build_dir=${LUMTABRA_BUILD_DIR:-build}
sanitize_dir=${LUMTABRA_SANITIZE_BUILD_DIR:-build-sanitize}
tsan_dir=${LUMTABRA_TSAN_BUILD_DIR:-build-tsan}

if [ "$windows" -eq 1 ]; then
  LUMTABRA_BUILD_DIR="$build_dir" scripts/setup.sh --windows
else
  LUMTABRA_BUILD_DIR="$build_dir" scripts/setup.sh
fi
(cd "$build_dir" && ctest --output-on-failure -j "$(nproc)" ${args[@]+"${args[@]}"})

if [ "$sanitize" -eq 1 ]; then
  LUMTABRA_BUILD_DIR="$sanitize_dir" LUMTABRA_CMAKE_ARGS="${LUMTABRA_CMAKE_ARGS:-} -DLUMTABRA_SANITIZE=ON" scripts/setup.sh
  # Any report fails its test: ASan and UBSan stop the program, LeakSanitizer
  # ends it with an error. Only system libraries' leaks are suppressed; they are
  # told apart by full stacks.
  (cd "$sanitize_dir" &&
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:fast_unwind_on_malloc=0:strict_string_checks=1:detect_stack_use_after_return=1 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    LSAN_OPTIONS="suppressions=$root/.ci/lsan.supp" \
      ctest --output-on-failure -j "$(nproc)" ${args[@]+"${args[@]}"})
fi

if [ "$tsan" -eq 1 ]; then
  # The window draws on one thread and is left out. A race ends the test
  # that meets it, in the test program or in a lumtabra-cli it starts.
  LUMTABRA_BUILD_DIR="$tsan_dir" LUMTABRA_CMAKE_ARGS="${LUMTABRA_CMAKE_ARGS:-} -DLUMTABRA_TSAN=ON -DLUMTABRA_GUI=OFF" scripts/setup.sh
  (cd "$tsan_dir" &&
    TSAN_OPTIONS="halt_on_error=1:exitcode=66:second_deadlock_stack=1:suppressions=$root/.ci/tsan.supp" \
      ctest --output-on-failure -j "$(nproc)" -L threads ${args[@]+"${args[@]}"})
fi

if [ "$windows" -eq 1 ]; then
  win32_dir=${LUMTABRA_WIN32_BUILD_DIR:-build-win32}
  LUMTABRA_WIN32_BUILD_DIR="$win32_dir" scripts/build_windows.sh
  xvfb-run -a -s "-screen 0 1024x768x24" tests/win32/run.sh "$build_dir" "$win32_dir" ${args[@]+"${args[@]}"}
fi
