#!/usr/bin/env bash
# validate.sh DIST_BUILD_FOLDER VERSION
set -euo pipefail
dist=$1 version=$2
fail() { echo "FAIL: $*"; exit 1; }
desktop-file-validate "$dist"/*.desktop || fail "desktop entry"
# --no-net: CI machines need not reach the addresses a metainfo may hold.
appstreamcli validate --no-net --pedantic "$dist"/*.metainfo.xml || fail "metainfo"
newest=$(grep -o '<release version="[^"]*"' "$dist"/*.metainfo.xml | head -n 1 | cut -d'"' -f2)
[ "$newest" = "$version" ] || fail "the metainfo's newest release is $newest, the project is $version"
grep -qF "velmor $version" "$dist/velmor.6" || fail "the manual page is not of $version"
echo "desktop entry and metainfo valid, release $version"
