#!/usr/bin/env bash
# package_test.sh CPACK BUILD VERSION
# Makes the .debs of the build, shows their control data (dpkg-deb -I) and checks them as
# Debian does: velmor (the program, its desktop files, icons, manual page; dependencies from
# the libraries the program links) and velmor-data (the game's data, the same on every
# architecture), no maintainer scripts, and lintian -I -E --pedantic (when it is installed)
# with no error and no warning; its whole output is shown.
set -euo pipefail
cpack=$1 build=$2 version=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/velmor-package-XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

"$cpack" --config "$build/CPackConfig.cmake" -B "$work" > "$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "cpack"; }
game=$work/velmor_${version}_amd64.deb
data=$work/velmor-data_${version}_all.deb
[ -f "$game" ] && [ -f "$data" ] || { ls "$work"; fail "cpack made other packages"; }

dpkg-deb -I "$game"
dpkg-deb -I "$data"
depends=$(dpkg-deb -f "$game" Depends)
for package in "velmor-data (= $version)" libsdl2-2.0-0 libavcodec libavformat libswscale libfreetype6 libepoxy0 \
               libc6 libstdc++6; do
  [[ ", $depends" == *", $package"* ]] || fail "Depends has no $package: $depends"
done
[ "$(dpkg-deb -f "$data" Architecture)" = all ] || fail "velmor-data is not Architecture: all"
[ -z "$(dpkg-deb -f "$data" Depends)" ] || fail "velmor-data depends on something"
for deb in "$game" "$data"; do
  dpkg-deb --ctrl-tarfile "$deb" | tar -t > "$work/control"
  ! grep -qE 'postinst|postrm|preinst|prerm' "$work/control" || fail "$(basename "$deb") has maintainer scripts"
done

dpkg-deb -c "$game" | awk '{print $6}' > "$work/game.files"
dpkg-deb -c "$data" | awk '{print $6}' > "$work/data.files"
id=org.velmor.velmor
for file in ./usr/games/velmor ./usr/share/applications/$id.desktop ./usr/share/metainfo/$id.metainfo.xml \
            ./usr/share/icons/hicolor/48x48/apps/$id.png ./usr/share/icons/hicolor/512x512/apps/$id.png \
            ./usr/share/icons/hicolor/scalable/apps/$id.svg ./usr/share/man/man6/velmor.6.gz \
            ./usr/share/doc/velmor/copyright ./usr/share/doc/velmor/changelog.gz; do
  grep -qxF "$file" "$work/game.files" || fail "velmor has no $file"
done
for file in ./usr/share/games/velmor/CDDRIVE.CHK ./usr/share/games/velmor/BGM/BGM020.WAV \
            ./usr/share/doc/velmor-data/copyright ./usr/share/doc/velmor-data/changelog.gz; do
  grep -qxF "$file" "$work/data.files" || fail "velmor-data has no $file"
done
grep -qE '^\./usr/share/games/velmor/Resources-[0-9a-f]{32}/\.complete$' "$work/data.files" ||
  fail "velmor-data has no unpacked resources"
! grep -qE 'VELMOR-RES|/LICENSE$|^\./usr/(bin|lib)/' "$work/game.files" "$work/data.files" ||
  fail "a package holds the archive, its library, a licence file or something outside Debian's places for games"
echo "packages: velmor $(wc -l < "$work/game.files") entries, velmor-data $(wc -l < "$work/data.files") entries"

if ! command -v lintian > /dev/null; then
  echo "lintian is not installed: the packages are not checked by it"
  exit 0
fi
code=0
lintian -I -E --pedantic "$game" "$data" > "$work/lintian.txt" 2>&1 || code=$?
echo "--- lintian -I -E --pedantic (exit code $code):"
cat "$work/lintian.txt"
echo "---"
! grep -qE '^(E|W): ' "$work/lintian.txt" || fail "lintian has errors or warnings"
echo "lintian: no errors, no warnings"
