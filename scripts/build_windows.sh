#!/usr/bin/env bash
# Cross-builds the Windows programs (lumtabra.exe, lumtabra-cli.exe,
# Trenvolis.dll) and the core tests with mingw-w64 into build-win32/ (or
# LUMTABRA_WIN32_BUILD_DIR). googletest has no mingw package in Debian, so it is
# built once from /usr/src/googletest with the same toolchain. Run
# scripts/setup.sh --windows first for the packages.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${LUMTABRA_WIN32_BUILD_DIR:-build-win32}
toolchain=$root/cmake/mingw-w64-i686.cmake
gtest=$build/googletest

if [ ! -f "$gtest/lib/cmake/GTest/GTestConfig.cmake" ]; then
  cmake -S /usr/src/googletest -B "$build/googletest-build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$root/$gtest" >&2
  cmake --build "$build/googletest-build" --target install >&2
fi
# LUMTABRA_WERROR=1, as for the Linux build: warnings as errors.
werror=()
[ "${LUMTABRA_WERROR:-0}" != 0 ] && werror=(-DLUMTABRA_WERROR=ON)
if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DLUMTABRA_GUI=OFF -DLUMTABRA_TESTS=ON -DGTest_DIR="$root/$gtest/lib/cmake/GTest" ${werror[@]+"${werror[@]}"} >&2
elif [ ${#werror[@]} -gt 0 ] && ! grep -qx 'LUMTABRA_WERROR:BOOL=ON' "$build/CMakeCache.txt"; then
  cmake -S . -B "$build" "${werror[@]}" >&2
fi
cmake --build "$build" >&2
