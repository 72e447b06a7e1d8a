#!/usr/bin/env bash
# package_test.sh CPACK BUILD
# Makes the .deb of the build and shows its control data (dpkg-deb -I): the dependencies
# dpkg-shlibdeps found in the program and its library, the two libraries the resource
# library loads at run time, and every file an install has.
set -euo pipefail
cpack=$1 build=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/velmor-package-XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

"$cpack" --config "$build/CPackConfig.cmake" -B "$work" > "$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/velmor_*.deb)
dpkg-deb -I "$deb" | tee "$work/info"
depends=$(dpkg-deb -f "$deb" Depends)
for package in libsdl2-2.0-0 libavcodec libavformat libswscale libfreetype6 libepoxy0 libc6 libstdc++6 \
               libmspack0 libssl3; do
  [[ ", $depends" == *", $package"* ]] || fail "Depends has no $package: $depends"
done
dpkg-deb -c "$deb" | awk '{print $6}' > "$work/files"
for file in ./usr/bin/velmor ./usr/lib/velmor/VELMOR-RES.so ./usr/share/velmor/VELMOR-RES.CAB \
            ./usr/share/velmor/CDDRIVE.CHK ./usr/share/velmor/BGM/BGM020.WAV \
            ./usr/share/applications/org.velmor.Velmor.desktop ./usr/share/metainfo/org.velmor.Velmor.metainfo.xml \
            ./usr/share/icons/hicolor/48x48/apps/org.velmor.Velmor.png ./usr/share/man/man6/velmor.6.gz; do
  grep -qxF "$file" "$work/files" || fail "the package has no $file"
done
echo "package: $(basename "$deb"), $(wc -l < "$work/files") entries"
