#!/usr/bin/env bash
# install_test.sh CMAKE BUILD KEYS
# Installs the build into a fresh prefix, makes the prefix read-only and runs the installed
# game as a new player with a home of its own: it must start, reach the title menu, save
# slot 1 into ~/.local/share/velmor/VELMOR-ZH, store its settings in ~/.config/velmor, and leave
# the prefix exactly as installed.
# As root the game runs as the user nobody, since root could write the prefix anyway.
set -euo pipefail
cmake=$1 build=$2 keys=$3

work=$(mktemp -d "${TMPDIR:-/tmp}/velmor-install-XXXXXX")
cleanup() { chmod -R u+w "$work" 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
chmod 755 "$work"
prefix=$work/prefix home=$work/home runtime=$work/run
fail() { echo "FAIL: $*"; exit 1; }

"$cmake" --install "$build" --prefix "$prefix" > "$work/install.log" || { cat "$work/install.log"; fail "install"; }
for file in bin/velmor lib/velmor/VELMOR-RES.so share/velmor/VELMOR-RES.CAB share/velmor/CDDRIVE.CHK \
            share/velmor/BGM/BGM000.WAV share/velmor/SE share/velmor/PCM \
            share/applications/org.velmor.Velmor.desktop share/metainfo/org.velmor.Velmor.metainfo.xml \
            share/man/man6/velmor.6.gz share/icons/hicolor/16x16/apps/org.velmor.Velmor.png \
            share/icons/hicolor/256x256/apps/org.velmor.Velmor.png; do
  [ -e "$prefix/$file" ] || fail "the install has no $file"
done
chmod -R a-w "$prefix"
listing() { (cd "$prefix" && find . -printf '%p %s %m %T@\n' | sort); }
listing > "$work/before"

mkdir -p "$home" "$runtime"
chmod 700 "$runtime"
as=()
if [ "$(id -u)" -eq 0 ]; then
  chown nobody "$home" "$runtime"
  as=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
# Nothing of the caller's desktop: a new player with only a home.
player=(env -i PATH=/usr/bin:/bin HOME="$home" XDG_RUNTIME_DIR="$runtime"
        SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1 "${as[@]}")
cp "$keys" "$work/keys.txt"
chmod 644 "$work/keys.txt"

saves=$home/.local/share/velmor/VELMOR-ZH
"${player[@]}" "$prefix/bin/velmor" --help > "$work/help.txt" || fail "--help"
grep -qxF "  saves      $saves/" "$work/help.txt" || { cat "$work/help.txt"; fail "--help does not name $saves"; }
grep -qF "here because the game is installed" "$work/help.txt" || fail "--help does not say why"
grep -qxF "  game data  $prefix/share/velmor/" "$work/help.txt" || fail "--help does not name the game's data"

code=0
timeout 300 "${player[@]}" "$prefix/bin/velmor" --keys "$work/keys.txt" > "$work/game.log" 2>&1 || code=$?
echo "--- the game said:"; cat "$work/game.log"; echo "--- (exit code $code)"
[ "$code" -eq 0 ] || fail "the game ended with $code"

[ "$(stat -c %s "$saves/Save01.dat")" -eq 1024 ] || fail "no 1024-byte Save01.dat in $saves"
# Word 0 is the chapter, word 100 the month of the save.
read -r chapter < <(od -An -t d4 -N 4 "$saves/Save01.dat")
read -r month < <(od -An -t d4 -j 400 -N 4 "$saves/Save01.dat")
[ "$chapter" -eq 1 ] || fail "slot 1 holds chapter $chapter"
[ "$month" -ge 1 ] && [ "$month" -le 12 ] || fail "slot 1 has no save time (month $month)"
for file in OMAKE.DAT DIRCHECK.DAT Save12.dat BGM000.WAV BGM020.WAV; do
  [ -f "$saves/$file" ] || fail "$file missing from $saves"
done
ls -d "$saves"/Resources-*/.complete > /dev/null || fail "no unpacked resources in $saves"
[ "$(stat -c %a "$home/.local/share/velmor")" = 700 ] || fail "the data folder is not the owner's alone"
# The dialog's start stored its choices where a player's settings go.
grep -qxF "quality = normal" "$home/.config/velmor/settings.ini" || fail "no settings.ini with the dialog's choices"

listing > "$work/after"
diff "$work/before" "$work/after" || fail "the prefix changed"
echo "installed game: slot 1 saved in $saves, prefix unchanged"
