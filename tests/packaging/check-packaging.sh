#!/usr/bin/env bash
# What the desktop and the package managers read from packaging/: the desktop entry opens cue
# sheets (%F and the cue sheet's MIME type), the AppStream metadata validates and names the
# entry, the manual pages render without a warning, and quarrow-cli's manual page names every
# option its --help names, and no other.
set -euo pipefail
dir=${1:?packaging directory}
cli=${2:-}
fail() { echo "FAIL: $*" >&2; exit 1; }

desktop=$dir/quarrow.desktop
grep -qx 'Exec=quarrow %F' "$desktop" || fail "Exec does not take files (%F)"
grep -qx 'MimeType=application/x-cue;' "$desktop" || fail "no cue sheet MIME type"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$desktop" || fail "desktop-file-validate"
fi

metainfo=$dir/io.github.kelmora.quarrow.metainfo.xml
command -v appstreamcli >/dev/null || fail "appstreamcli is missing (scripts/setup installs appstream)"
appstreamcli validate --no-net --pedantic "$metainfo" || fail "appstreamcli validate"
grep -q '<launchable type="desktop-id">quarrow.desktop</launchable>' "$metainfo" ||
  fail "the metadata does not name the desktop entry"
grep -q '<mediatype>application/x-cue</mediatype>' "$metainfo" || fail "no cue sheet media type"
# Every screenshot the metadata shows is one of the pictures in docs/screenshots.
shots=$(grep -o 'docs/screenshots/[^<]*' "$metainfo" || true)
[ -n "$shots" ] || fail "the metadata shows no screenshot"
for shot in $shots; do
  [ -s "$dir/../$shot" ] || fail "the metadata shows $shot, which the tree does not hold"
done

# Free software under one licence, said the same way everywhere a distribution looks.
grep -q '<project_license>GPL-3.0-or-later</project_license>' "$metainfo" ||
  fail "the metadata does not give the licence GPL-3.0-or-later"
grep -qx 'License: GPL-3.0-or-later' "$dir/copyright" || fail "the copyright file does not give GPL-3.0-or-later"
grep -q 'GNU GENERAL PUBLIC LICENSE' "$dir/../COPYING" && grep -q 'Version 3, 29 June 2007' "$dir/../COPYING" ||
  fail "COPYING does not hold the GPL version 3"

for page in quarrow.1 quarrow-cli.1; do
  [ -s "$dir/man/$page" ] || fail "no manual page $page"
  if command -v groff >/dev/null; then
    warnings=$(groff -man -Tutf8 -ww -z "$dir/man/$page" 2>&1)
    [ -z "$warnings" ] || fail "$page: $warnings"
  fi
done
if [ -n "$cli" ]; then
  # Long options only: every one the help documents is in the manual page and the other way round.
  help_options=$("$cli" --help | grep -o -- '--[a-z][a-z-]*' | sort -u)
  man_options=$(sed 's/\\-/-/g' "$dir/man/quarrow-cli.1" | grep -o -- '--[a-z][a-z-]*' | sort -u)
  missing=$(comm -23 <(echo "$help_options") <(echo "$man_options"))
  extra=$(comm -13 <(echo "$help_options") <(echo "$man_options"))
  [ -z "$missing" ] || fail "quarrow-cli.1 lacks options of --help:" $missing
  [ -z "$extra" ] || fail "quarrow-cli.1 names options --help does not:" $extra
fi
echo "packaging files OK"
