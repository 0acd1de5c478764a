#!/usr/bin/env bash
# What the desktop and the package managers read from packaging/: the desktop entry opens cue
# sheets (%F and the cue sheet's MIME type), the AppStream metadata validates and names the
# entry, and the manual pages render without a warning.
set -euo pipefail
dir=${1:?packaging directory}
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

for page in quarrow.1 quarrow-cli.1; do
  [ -s "$dir/man/$page" ] || fail "no manual page $page"
  if command -v groff >/dev/null; then
    warnings=$(groff -man -Tutf8 -ww -z "$dir/man/$page" 2>&1)
    [ -z "$warnings" ] || fail "$page: $warnings"
  fi
done
echo "packaging files OK"
