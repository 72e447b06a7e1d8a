#!/usr/bin/env bash
# install_test.sh CMAKE BUILD KEYS PROGRAM DATA  (PROGRAM and DATA relative to the prefix)
# Installs the build into a fresh prefix, makes the prefix read-only and runs the installed
# game as two new players, each with a home of its own (as root: two other users):
#  - each player's first start, to the settings dialog: what it wrote into the home and how
#    long it took are printed; the game's data is the machine's, so the player's folders get
#    only saves, the extras file and settings (at most 1 MiB besides them);
#  - each player's second start, played by a key list through the dialog, the opening and the
#    title menu into chapter 1: slot 1 saved in ~/.local/share/velmor/VELMOR-ZH, the dialog's
#    choices in ~/.config/velmor;
#  - a start while the game runs on the same display with the same saves: one line on stderr,
#    exit 0, and nothing else; a start with other saves runs beside it; no lock or socket file
#    is left anywhere once they end;
# and the prefix stays exactly as installed.
set -euo pipefail
cmake=$1 build=$2 keys=$3 program=$4 dataPath=$5

work=$(mktemp -d "${TMPDIR:-/tmp}/velmor-install-XXXXXX")
background=()
cleanup() {
  for pid in "${background[@]}"; do kill "$pid" 2>/dev/null || true; done
  chmod -R u+w "$work" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
chmod 755 "$work"
prefix=$work/prefix
fail() { echo "FAIL: $*"; exit 1; }

"$cmake" --install "$build" --prefix "$prefix" > "$work/install.log" || { cat "$work/install.log"; fail "install"; }
data=$prefix/$dataPath
id=org.velmor.velmor
for file in "$program" "$dataPath/CDDRIVE.CHK" "$dataPath/BGM/BGM000.WAV" "$dataPath/SE" \
            "$dataPath/PCM" share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
            share/man/man6/velmor.6.gz share/icons/hicolor/16x16/apps/$id.png share/icons/hicolor/512x512/apps/$id.png \
            share/icons/hicolor/scalable/apps/$id.svg share/doc/velmor/copyright share/doc/velmor/changelog.gz \
            share/doc/velmor/LICENSE; do
  [ -e "$prefix/$file" ] || fail "the install has no $file"
done
ls -d "$data"/Resources-*/.complete > /dev/null || fail "the install has no unpacked resources"
for file in "$dataPath/VELMOR-RES.CAB" lib share/doc/velmor-data; do
  [ ! -e "$prefix/$file" ] || fail "the install has $file, which it does not need"
done
chmod -R a-w "$prefix"
listing() { (cd "$prefix" && find . -printf '%p %s %m %T@\n' | sort); }
listing > "$work/before"

# Nothing of the caller's desktop: a new player with only a home (and a runtime folder, which
# must stay empty). As root each player is a user of its own, since root may write anywhere.
runtime=$work/run
mkdir -p "$runtime"
chmod 1777 "$runtime"
cp "$keys" "$work/first_save.keys"
printf -- '-\n-\n' > "$work/to_the_dialog.keys"             # the joystick's read, the dialog's first
printf -- '-\n- 100000\n' > "$work/stay_at_the_dialog.keys"  # a long while at the dialog
chmod 644 "$work"/*.keys
uids=("$(id -u)" "$(id -u)")
if [ "$(id -u)" -eq 0 ]; then uids=(65534 65533); fi
playAs() {  # playAs N HOME: sets `game` to the installed game run by player N with that home
  game=(env -i PATH=/usr/bin:/bin HOME="$2" XDG_RUNTIME_DIR="$runtime"
        SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1)
  if [ "$(id -u)" -eq 0 ]; then game+=(setpriv --reuid="${uids[$1]}" --regid=65534 --clear-groups); fi
  game+=("$prefix/$program")
}
newHome() {  # newHome N NAME: a fresh home for player N
  mkdir -p "$work/$2"
  if [ "$(id -u)" -eq 0 ]; then chown "${uids[$1]}" "$work/$2"; fi
  echo "$work/$2"
}
# The name a running game holds (an abstract socket, listed in /proc/net/unix).
names() { grep -o "@velmor-$1-D3D-[0-9a-f]*" /proc/net/unix | sort -u || true; }
bytesIn() { { find "$@" -type f -printf '%s\n' 2>/dev/null || true; } | awk '{s += $1} END {print s + 0}'; }

for n in 0 1; do
  home=$(newHome $n "home$n")
  saves=$home/.local/share/velmor/VELMOR-ZH
  echo "--- player $((n + 1)) (uid ${uids[$n]}), home $home"
  playAs $n "$home"
  if [ $n -eq 0 ]; then
    "${game[@]}" --help > "$work/help.txt" || fail "--help"
    grep -qxF "  saves      $saves/" "$work/help.txt" || { cat "$work/help.txt"; fail "--help does not name $saves"; }
    grep -qF "here because the game is installed" "$work/help.txt" || fail "--help does not say why"
    grep -qxF "  game data  $data/" "$work/help.txt" || fail "--help does not name the game's data"
  fi

  # The first start, to the settings dialog.
  start=$(date +%s.%N)
  code=0
  timeout 120 "${game[@]}" --keys "$work/to_the_dialog.keys" > "$work/first.log" 2>&1 || code=$?
  end=$(date +%s.%N)
  [ "$code" -eq 0 ] || { cat "$work/first.log"; fail "the first start ended with $code"; }
  own=$(bytesIn "$saves"/Save*.dat "$saves/OMAKE.DAT" "$home/.config/velmor/settings.ini")
  total=$(bytesIn "$home")
  other=$((total - own))
  printf 'first start to the settings dialog: %s s; wrote %d bytes: %d of saves, extras and settings, %d else:\n' \
    "$(awk -v a="$start" -v b="$end" 'BEGIN {printf "%.2f", b - a}')" "$total" "$own" "$other"
  (cd "$home" && find . -type f ! -path './.config/velmor/settings.ini' ! -name 'Save*.dat' ! -name OMAKE.DAT \
     -printf '  %p %s\n' | sort)
  [ "$other" -le 1048576 ] || fail "the first start wrote $other bytes besides saves, extras and settings"
  ! ls -d "$home"/.local/share/velmor/VELMOR-ZH/Resources-* > /dev/null 2>&1 || fail "resources unpacked for the player"
  [ ! -e "$saves/BGM000.WAV" ] || fail "the music copied for the player"
  [ ! -e "$home/.cache/velmor" ] || fail "an installed game has nothing to keep in the cache"

  # The second start saves slot 1.
  code=0
  timeout 300 "${game[@]}" --keys "$work/first_save.keys" > "$work/game.log" 2>&1 || code=$?
  [ "$code" -eq 0 ] || { cat "$work/game.log"; fail "the second start ended with $code"; }
  [ "$(stat -c %s "$saves/Save01.dat")" -eq 1024 ] || fail "no 1024-byte Save01.dat in $saves"
  # Word 0 is the chapter, word 100 the month of the save.
  read -r chapter < <(od -An -t d4 -N 4 "$saves/Save01.dat")
  read -r month < <(od -An -t d4 -j 400 -N 4 "$saves/Save01.dat")
  [ "$chapter" -eq 1 ] || fail "slot 1 holds chapter $chapter"
  [ "$month" -ge 1 ] && [ "$month" -le 12 ] || fail "slot 1 has no save time (month $month)"
  for file in OMAKE.DAT DIRCHECK.DAT Save12.dat; do
    [ -f "$saves/$file" ] || fail "$file missing from $saves"
  done
  [ "$(stat -c %a "$home/.local/share/velmor")" = 700 ] || fail "the data folder is not the owner's alone"
  # The dialog's start stored its choices where a player's settings go.
  grep -qxF "quality = normal" "$home/.config/velmor/settings.ini" || fail "no settings.ini with the dialog's choices"
  echo "slot 1 saved in $saves; $(bytesIn "$home") bytes in the home"
done

# A second start while the game runs: the first player's game waits at the dialog.
home=$work/home0
playAs 0 "$home"
names "${uids[0]}" > "$work/names.before"
"${game[@]}" --keys "$work/stay_at_the_dialog.keys" > "$work/running.log" 2>&1 &
running=$!
background+=("$running")
held=""
for _ in $(seq 200); do
  held=$(names "${uids[0]}" | comm -13 "$work/names.before" -)
  [ -n "$held" ] && break
  sleep 0.1
done
[ -n "$held" ] || { cat "$work/running.log"; fail "the running game holds no name"; }
code=0
timeout 60 "${game[@]}" --keys "$work/to_the_dialog.keys" > "$work/second.out" 2> "$work/second.err" || code=$?
[ "$code" -eq 0 ] || fail "a second start ended with $code"
[ ! -s "$work/second.out" ] || fail "a second start wrote to stdout"
{ [ "$(wc -l < "$work/second.err")" -eq 1 ] && grep -q "^velmor: the game is already running" "$work/second.err"; } ||
  { cat "$work/second.err"; fail "a second start did not say in one line that the game runs"; }
echo "a second start said: $(cat "$work/second.err")"
kill -0 "$running" 2>/dev/null || fail "the running game ended"
# Same user, other saves: it runs beside the first.
other=$(newHome 0 "home-other")
playAs 0 "$other"
code=0
timeout 120 "${game[@]}" --keys "$work/to_the_dialog.keys" > "$work/beside.log" 2>&1 || code=$?
[ "$code" -eq 0 ] || { cat "$work/beside.log"; fail "a start with other saves ended with $code"; }
! grep -q "already running" "$work/beside.log" || fail "a start with other saves was turned away"
[ -f "$other/.local/share/velmor/VELMOR-ZH/DIRCHECK.DAT" ] || fail "a start with other saves did not run"
echo "a start with other saves ran beside it"
kill "$running"
wait "$running" 2>/dev/null || true
! names "${uids[0]}" | grep -qxF "$held" || fail "the name $held outlived its game"
[ -z "$(ls -A "$runtime")" ] || { ls -la "$runtime"; fail "files left in the runtime folder"; }
! ls /tmp/velmor-"${uids[0]}"-* > /dev/null 2>&1 || fail "lock files in /tmp"

listing > "$work/after"
diff "$work/before" "$work/after" || fail "the prefix changed"
echo "installed game: two players saved, nothing of the game's data copied for them, prefix unchanged"
