#!/usr/bin/env bash
# validate.sh DIST_BUILD_FOLDER VERSION APP_ID HOMEPAGE_METAINFO
# The desktop entry and the metainfo as the desktop's own tools check them (each when it is
# installed), also the metainfo as it is with a homepage and screenshots; one name for the
# entry, the metainfo, the icons and the window's class; the icon in every size with alpha and
# scalable; the metainfo, the manual page and the changelog all of this version.
set -euo pipefail
dist=$1 version=$2 id=$3 homepageMetainfo=$4
fail() { echo "FAIL: $*"; exit 1; }

if command -v desktop-file-validate > /dev/null; then
  desktop-file-validate "$dist/$id.desktop" || fail "desktop entry"
else
  echo "desktop-file-validate is not installed: the desktop entry is not checked by it"
fi
if command -v appstreamcli > /dev/null; then
  # --no-net: CI machines need not reach the addresses a metainfo may hold.
  for metainfo in "$dist/$id.metainfo.xml" "$homepageMetainfo"; do
    appstreamcli validate --no-net --pedantic "$metainfo" || fail "metainfo $metainfo"
  done
else
  echo "appstreamcli is not installed: the metainfo is not checked by it"
fi
grep -qxF "StartupWMClass=$id" "$dist/$id.desktop" || fail "the desktop entry's StartupWMClass is not $id"
grep -qxF "Icon=$id" "$dist/$id.desktop" || fail "the desktop entry's icon is not $id"
grep -qF "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$dist/$id.metainfo.xml" || fail "launchable"
grep -qF "<project_license>" "$dist/$id.metainfo.xml" || fail "the metainfo has no project_license"
grep -qF "<screenshots>" "$homepageMetainfo" || fail "a metainfo with a homepage lists no screenshots"

for size in 16 22 24 32 48 64 128 256 512; do
  icon=$dist/icons/${size}x${size}/apps/$id.png
  file "$icon" | grep -qF "PNG image data, $size x $size, 8-bit/color RGBA" || fail "$(file "$icon")"
done
grep -q '<svg ' "$dist/icons/scalable/apps/$id.svg" || fail "no scalable icon"

newest=$(grep -o '<release version="[^"]*"' "$dist/$id.metainfo.xml" | head -n 1 | cut -d'"' -f2)
[ "$newest" = "$version" ] || fail "the metainfo's newest release is $newest, the project is $version"
grep -qF "velmor $version" "$dist/velmor.6" || fail "the manual page is not of $version"
changelog=$(zcat "$dist/changelog.gz" | head -n 1)
[[ "$changelog" == "velmor ($version) "* ]] || fail "the changelog's newest entry is $changelog"
echo "desktop entry, metainfo, icons and changelog valid, release $version"
