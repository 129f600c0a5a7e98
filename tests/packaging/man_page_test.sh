#!/usr/bin/env bash
# The man pages, as the build makes them, render without a warning, and
# lumtabra-cli's page lists exactly the options that "lumtabra-cli --help"
# lists, each with its short spelling where it has one.
source "$(dirname "$0")/packaging_lib.sh"

command -v groff >/dev/null || skip "groff is missing"
cli_page=$build/packaging/lumtabra-cli.1
[ -f "$cli_page" ] || fail "$cli_page was not made by the build"
for page in "$build"/packaging/*.1; do
  warnings=$(groff -k -Tutf8 -man -ww -z "$page" 2>&1)
  [ -z "$warnings" ] || fail "$page: $warnings"
  if grep -q '@[A-Z_]*@' "$page"; then fail "$page still holds a template's @NAME@"; fi
done

# Options as the help prints them ("-o, --output PATH") and as the page's
# OPTIONS section tags them (".BR \-o \", \" \-\-output ...").
from_help=$("$build/bin/lumtabra-cli" --help | grep -E '^ +(-[a-zA-Z], )?--' |
  grep -oE -- '--[a-z][a-z0-9-]*' | sort -u)
from_page=$(sed -n '/^\.SH OPTIONS/,/^\.SH /{/^\.TP/{n;p}}' "$cli_page" |
  sed 's/\\-/-/g' | grep -oE -- '--[a-z][a-z0-9-]*' | sort -u)
[ -n "$from_help" ] || fail "no options read from lumtabra-cli --help"
if [ "$from_help" != "$from_page" ]; then
  fail "the man page's options differ from lumtabra-cli --help (< help, > man page):"
  diff <(echo "$from_help") <(echo "$from_page") >&2 || true
fi
# Short spellings too: each "-x, --long" of the help is ".BR \-x ", " \-\-long" in the page.
while read -r short long; do
  grep -qF -- ".BR $short \", \" $long" "$cli_page" ||
    fail "the man page does not give $short with $long"
done < <("$build/bin/lumtabra-cli" --help | sed -nE 's/^ +(-[a-zA-Z]), (--[a-z0-9-]+).*/\1 \2/p' |
  sed 's/-/\\-/g')
finish
