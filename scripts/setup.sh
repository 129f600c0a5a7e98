#!/usr/bin/env bash
# Installs every Debian package the build and the tests need, generates the
# locales the tests read, and configures and builds into build/ when anything is
# missing or stale. Idempotent: seconds when everything is already there.
#   scripts/setup.sh [--windows] [--programs]
# --programs builds only the programs (the window, lumtabra-cli, Trenvolis),
# not the tests. The build says nothing when there is nothing to build; when
# there is, its output shows as it goes, and all of it when it fails.
# LUMTABRA_BUILD_DIR names the build folder (a relative one is taken from the
# repository's root), LUMTABRA_CMAKE_ARGS adds options to its first configure,
# LUMTABRA_WERROR=1 builds with warnings as errors.
set -euo pipefail
cd "$(dirname "$0")/.."

windows=0
programs=0
for a in "$@"; do
  case "$a" in
    --windows) windows=1 ;;
    --programs) programs=1 ;;
    *) echo "setup: unknown option $a" >&2; exit 2 ;;
  esac
done

PACKAGES=(
  cmake ninja-build g++ pkg-config
  # the tree's format is checked with this major version
  clang-format-14 clang-format
  qt6-base-dev qt6-base-dev-tools libgl-dev qt6-translations-l10n
  libgtest-dev libgmock-dev libbenchmark-dev
  # Unicode's case folding, made into a table at build time
  unicode-data
  locales
  # peers and tools used by tests: real writers and readers of the formats
  pxlib-dev python3-dbf python3-dbfread libdbd-xbase-perl libxbase64-dev
  # an HTML5 parser that reports every parse error, for the HTML5 pages
  python3-html5lib
  # ACLs a replaced page keeps (setfacl, getfacl)
  acl
  # looking at the window
  xvfb xauth x11-utils openbox
  # pictures of the window, and comparing two of them
  imagemagick
  # the tests of the scripts and the documents run in a clone of the tree
  git
  # the view command opens the saved page through the desktop's opener
  xdg-utils
  # packaging: the Debian package's dependencies, and checks of the package,
  # the desktop entry, the MIME type, the man pages
  dpkg-dev lintian desktop-file-utils shared-mime-info libglib2.0-bin groff-base
)

# The Windows road (`setup.sh --windows`, from `test.sh --windows`) also needs
# the mingw-w64 cross compiler and 32-bit Wine to run what it builds.
WINDOWS_PACKAGES=(
  g++-mingw-w64-i686-posix mingw-w64-i686-dev
  wine wine32:i386
  python3
)
if [ "$windows" -eq 1 ]; then
  PACKAGES+=("${WINDOWS_PACKAGES[@]}")
fi

sudo_if_needed() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}" >&2
  if [[ " ${missing[*]} " == *":i386 "* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    sudo_if_needed dpkg --add-architecture i386
  fi
  sudo_if_needed apt-get update -qq
  sudo_if_needed env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
fi

for loc in ru_RU.UTF-8 en_US.UTF-8; do
  if ! locale -a 2>/dev/null | grep -qi "^${loc%.UTF-8}.utf8$"; then
    echo "setup: generating locale $loc" >&2
    if ! grep -q "^$loc UTF-8" /etc/locale.gen 2>/dev/null; then
      echo "$loc UTF-8" | sudo_if_needed tee -a /etc/locale.gen >/dev/null
    fi
    sudo_if_needed locale-gen >/dev/null
  fi
done

BUILD_DIR=${LUMTABRA_BUILD_DIR:-build}
# LUMTABRA_WERROR=1 (as CI sets it) makes every warning an error, in a build
# folder made before as well.
werror=()
[ "${LUMTABRA_WERROR:-0}" != 0 ] && werror=(-DLUMTABRA_WERROR=ON)
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${LUMTABRA_CMAKE_ARGS:-} ${werror[@]+"${werror[@]}"} >&2
elif [ ${#werror[@]} -gt 0 ] && ! grep -qx 'LUMTABRA_WERROR:BOOL=ON' "$BUILD_DIR/CMakeCache.txt"; then
  cmake -S . -B "$BUILD_DIR" "${werror[@]}" >&2
fi
targets=()
[ "$programs" -eq 1 ] && targets=(programs)

if scripts/needs_build.sh "$BUILD_DIR" ${targets[@]+"${targets[@]}"}; then
  cmake --build "$BUILD_DIR" ${targets[@]+--target "${targets[@]}"} >&2
else
  # Nothing to build as far as the dry run sees; a new or removed source file
  # still makes CMake run again, and then its output is shown after all.
  log=$(cmake --build "$BUILD_DIR" ${targets[@]+--target "${targets[@]}"} 2>&1) || { printf '%s\n' "$log" >&2; exit 1; }
  if grep -v -e 'Re-checking globbed directories' -e '^ninja: no work to do\.$' <<<"$log" | grep -q .; then
    printf '%s\n' "$log" >&2
  fi
fi
