#!/usr/bin/env bash
# The desktop entry validates, names the programs and icons that are installed,
# and lists MIME types that a desktop can give to .dbf and .db tables; the
# Paradox type we add tells Paradox tables from other .db files by content.
source "$(dirname "$0")/packaging_lib.sh"

entry=$source/packaging/lumtabra.desktop
command -v desktop-file-validate >/dev/null || skip "desktop-file-validate is missing (desktop-file-utils)"
desktop-file-validate "$entry" || fail "desktop-file-validate $entry"

key() { sed -n "s/^$1=//p" "$entry"; }
[ "$(key Name)" = Lumtabra ] || fail "Name: $(key Name)"
[ -n "$(key Comment)" ] && [ -n "$(key 'Comment\[ru\]')" ] || fail "an English and a Russian Comment are wanted"
[ "$(key Exec | awk '{print $1}')" = lumtabra ] || fail "Exec does not start lumtabra: $(key Exec)"
[ "$(key Icon)" = lumtabra ] || fail "Icon is not the installed lumtabra icon: $(key Icon)"
mimes=$(key MimeType | tr ';' '\n' | sed '/^$/d')
for type in application/x-dbf application/x-dbase application/dbase application/x-paradox; do
  grep -qx "$type" <<<"$mimes" || fail "MimeType lacks $type"
done

command -v update-mime-database >/dev/null && command -v gio >/dev/null ||
  { finish; skip "update-mime-database or gio is missing: MIME detection not checked"; }
mkdir -p "$scratch/share/mime/packages" "$scratch/tables"
cp "$source/packaging/lumtabra-mime.xml" "$scratch/share/mime/packages/lumtabra.xml"
update-mime-database "$scratch/share/mime" 2>/dev/null
detect() { XDG_DATA_DIRS="$scratch/share:${XDG_DATA_DIRS:-/usr/local/share:/usr/share}" gio info -a standard::content-type "$1" | sed -n 's/.*content-type: //p'; }

# The first bytes of a Paradox table: record size, header size 0x0800, an
# unkeyed table (2) of 2 KiB blocks, then format level 12 at 0x39.
paradox_header() {
  head -c 2048 /dev/zero >"$1"
  printf '\x20\x00\x00\x08\x02\x02' | dd of="$1" conv=notrunc status=none
  printf '\x0c' | dd of="$1" bs=1 seek=57 conv=notrunc status=none
}
paradox_header "$scratch/tables/orders.db"
paradox_header "$scratch/tables/ORDERS.DB"
{ printf 'SQLite format 3\0'; head -c 2032 /dev/zero; } >"$scratch/tables/cache.db"
printf '\x03\x7a\x01\x01\x00\x00\x00\x00\x41\x00\x0b\x00' >"$scratch/tables/price.dbf"
head -c 2032 /dev/zero >>"$scratch/tables/price.dbf"
while read -r file want; do
  got=$(detect "$scratch/tables/$file")
  if [ "$want" = "!application/x-paradox" ]; then
    [ "$got" != application/x-paradox ] || fail "$file is taken for a Paradox table"
  else
    [ "$got" = "$want" ] || fail "$file detected as '$got', not $want"
  fi
  grep -qx "$got" <<<"$mimes" || [ "${want:0:1}" = "!" ] || fail "$file ($got) would not be offered to Lumtabra"
done <<'CASES'
orders.db application/x-paradox
ORDERS.DB application/x-paradox
price.dbf application/x-dbf
cache.db !application/x-paradox
CASES

# Every real Paradox table of the shared corpus, when it is there.
corpus=${LUMTABRA_SHARED_DIR:-$source/../shared}/corpus/paradox
if [ -d "$corpus" ]; then
  while IFS= read -r -d '' table; do
    got=$(detect "$table")
    [ "$got" = application/x-paradox ] || fail "$table detected as '$got'"
  done < <(find "$corpus" -type f -iname '*.db' -print0)
fi
finish
