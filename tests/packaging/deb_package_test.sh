#!/usr/bin/env bash
# cpack -G DEB builds one package whose control fields and dependencies are
# Debian's, whose files are the installed tree under /usr, stripped, and whose
# programs run once unpacked.
source "$(dirname "$0")/packaging_lib.sh"

for tool in cpack dpkg-deb dpkg-shlibdeps; do
  command -v "$tool" >/dev/null || skip "$tool is missing"
done

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/pkg" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log" >&2; echo "FAIL: cpack -G DEB" >&2; exit 1; }
debs=("$scratch"/pkg/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "FAIL: no single .deb in ${debs[*]}" >&2; exit 1; }
deb=${debs[0]}

field() { dpkg-deb -f "$deb" "$1"; }
version=$("$build/bin/lumtabra-cli" --version | awk '{print $2}')
[ "$(field Package)" = lumtabra ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version), the program says $version"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture: $(field Architecture)"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ "$(basename "$deb")" = "lumtabra_${version}_$(dpkg --print-architecture).deb" ] ||
  fail "the file is named $(basename "$deb"), not as Debian names packages"

# Dependencies come from dpkg-shlibdeps, so they are Debian package names; the
# private Trenvolis must not show up as one.
depends=$(field Depends)
names=$(echo "$depends" | tr ',' '\n' | sed -e 's/(.*)//' -e 's/|.*//' -e 's/ //g' | sed '/^$/d')
wanted=(libc6 libstdc++6)
[ "$gui" = ON ] && wanted+=(libqt6widgets6)
for name in "${wanted[@]}"; do
  grep -qx "$name" <<<"$names" || fail "Depends lacks $name: $depends"
done
grep -qi trenvolis <<<"$depends" && fail "Depends names the private Trenvolis: $depends"
# One look-up for all of them: apt-cache reads its whole list each time.
known=$(apt-cache show --no-all-versions $names 2>/dev/null | sed -n 's/^Package: //p' | sort -u)
if [ -n "$known" ]; then
  for name in $names; do
    grep -qx "$name" <<<"$known" || fail "Depends names $name, which Debian does not know"
  done
fi

listing=$(dpkg-deb -c "$deb")
echo "$listing" | awk '{print $6}' | grep -v "^\.$prefix/" && fail "files outside $prefix"
if [ "$gui" = ON ]; then
  grep -q -- '^-rw-r--r-- .*/libTrenvolis\.so$' <<<"$listing" || fail "libTrenvolis.so is not mode 644"
fi

dpkg-deb -x "$deb" "$scratch/root"
check_tree "$staged"
for program in "$staged"/bin/*; do
  readelf -S "$program" | grep -q '\.debug_info' && fail "$(basename "$program") is not stripped"
done
finish
