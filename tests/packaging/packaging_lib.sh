# Shared by the packaging tests: arguments, the expected file list, and checks
# of an installed tree. Sourced, not run.
#   $1 build folder  $2 source folder  $3 the window's library folder (relative)  $4 ON with the window
set -euo pipefail
build=$1 source=$2 private_libdir=$3 gui=$4
scratch=$(mktemp -d "${TMPDIR:-/tmp}/lumtabra-packaging.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
# The tests stage an install as a Debian package lays it out: under the prefix
# the package uses, inside a scratch root.
prefix=/usr
staged=$scratch/root$prefix
failures=0

fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
skip() { echo "SKIP: $*"; exit 77; }
finish() { [ "$failures" -eq 0 ] || { echo "$failures check(s) failed" >&2; exit 1; }; }

expected_files() {
  sed -e '/^#/d' -e '/^$/d' "$source/tests/packaging/installed_files.txt" |
    while read -r first rest; do
      if [ "$first" = gui ]; then
        [ "$gui" = ON ] && echo "$rest"
      else
        echo "$first"
      fi
    done | sed "s|^PRIVATE_LIBDIR/|$private_libdir/|" | sort
}

# A tree under ROOT holding exactly the expected files, and programs that run
# from it: the window finds Trenvolis through its relative RPATH, and the CLI
# writes the same page as the one in the build folder.
check_tree() {
  local root=$1
  local actual
  actual=$(cd "$root" && find . -type f -o -type l | sed 's|^\./||' | sort)
  if [ "$actual" != "$(expected_files)" ]; then
    fail "files under $root differ from installed_files.txt:"
    diff <(expected_files) <(echo "$actual") >&2 || true
  fi
  if [ -x "$root/bin/lumtabra-cli" ]; then
    "$root/bin/lumtabra-cli" --version | grep -qx "lumtabra-cli [0-9.]*" || fail "installed lumtabra-cli --version"
    local page_built page_installed
    page_built=$("$build/bin/lumtabra-cli" -o - --title T "$source/samples/price.dbf" | md5sum)
    page_installed=$("$root/bin/lumtabra-cli" -o - --title T "$source/samples/price.dbf" | md5sum)
    [ "$page_built" = "$page_installed" ] || fail "the installed lumtabra-cli writes another page"
  fi
  local completion=$root/share/bash-completion/completions/lumtabra-cli
  if [ -f "$completion" ]; then
    bash -c 'source "$1" && complete -p lumtabra-cli' _ "$completion" >/dev/null ||
      fail "$completion does not set up the completion of lumtabra-cli"
  fi
  if [ "$gui" = ON ] && [ -f "$root/bin/lumtabra" ]; then
    local found
    found=$(ldd "$root/bin/lumtabra" | awk '$1 == "libTrenvolis.so" {print $3}')
    [ -n "$found" ] && [ "$(realpath -m "$found")" = "$(realpath -m "$root/$private_libdir/libTrenvolis.so")" ] ||
      fail "the installed lumtabra finds Trenvolis at '${found:-nowhere}'"
    for size in 16 32 48 64 128 256; do
      local png=$root/share/icons/hicolor/${size}x${size}/apps/lumtabra.png
      [ -f "$png" ] || continue
      # PNG width and height: big-endian words at bytes 16 and 20.
      [ "$(od --endian=big -An -tu4 -j16 -N8 "$png" | tr -s ' ')" = " $size $size" ] ||
        fail "$png is not ${size}x${size}"
    done
  fi
  for page in "$root"/share/man/man1/*.1.gz; do
    [ -f "$page" ] || continue
    gzip -t "$page" || fail "$page is no gzip file"
    if command -v groff >/dev/null; then
      local warnings
      warnings=$(zcat "$page" | groff -k -Tutf8 -man -ww -z 2>&1)
      [ -z "$warnings" ] || fail "$page: $warnings"
    fi
  done
}
