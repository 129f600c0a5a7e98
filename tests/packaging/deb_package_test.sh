#!/usr/bin/env bash
# cpack -G DEB builds one package whose control fields and dependencies are
# Debian's, whose files are the installed tree under /usr, stripped, whose
# programs run once unpacked, and whose documentation (copyright, changelog)
# is what Debian asks for, so that lintian finds nothing to report.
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
# The program's version and the packaging's revision.
[ "$(field Version)" = "$version-1" ] || fail "Version: $(field Version), the program says $version"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture: $(field Architecture)"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ "$(basename "$deb")" = "lumtabra_${version}-1_$(dpkg --print-architecture).deb" ] ||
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

# The licence in the machine-readable copyright format, the same terms as the
# LICENSE file; a Debian changelog whose newest entry is this version, signed
# by the package's Maintainer.
doc=$staged/share/doc/lumtabra
head -n 1 "$doc/copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "copyright is not in the machine-readable format"
grep -qx 'License: Expat' "$doc/copyright" || fail "copyright names no Expat (MIT) licence"
diff <(sed -n '/^Permission is hereby granted/,$p' "$source/LICENSE" | tr -s ' \n' ' ') \
  <(sed -n '/^ Permission is hereby granted/,$p' "$doc/copyright" | sed 's/^ \.\{0,1\}//' | tr -s ' \n' ' ') >/dev/null ||
  fail "copyright's licence text differs from LICENSE"
changelog=$(zcat "$doc/changelog.Debian.gz") || fail "changelog.Debian.gz is no gzip file"
[ "$(head -n 1 <<<"$changelog")" = "lumtabra ($(field Version)) unstable; urgency=medium" ] ||
  fail "the changelog's newest entry is not this version: $(head -n 1 <<<"$changelog")"
grep -qF -- " -- $(field Maintainer)  " <<<"$changelog" || fail "the changelog is not signed by the Maintainer"
if command -v lintian >/dev/null; then
  # The placeholder maintainer's address is all it may find; setting
  # -DLUMTABRA_MAINTAINER takes that away too.
  found=$(lintian "$deb" 2>/dev/null | grep -v -e '^E: lumtabra: bogus-mail-host.* lumtabra@localhost' || true)
  [ -z "$found" ] || fail "lintian reports: $found"
fi
finish
