#!/usr/bin/env bash
# The Debian package, end to end: build it from the build tree, check its
# control data and the files it carries, unpack it into a scratch root (never
# into this machine), then start the unpacked game through PATH from another
# working directory in an X server of its own, and quit it from the title menu.
# The run proves that the bin/ link finds the data beside the real executable.
set -euo pipefail

build_dir=${PLUMRAE_BUILD_DIR:?PLUMRAE_BUILD_DIR must name the build directory}
source_dir=${PLUMRAE_SOURCE_DIR:?PLUMRAE_SOURCE_DIR must name the source directory}
here=$(cd "$(dirname "$0")" && pwd)

app_id=io.github.plumrae.Plumrae
splash_seconds=3    # the splash lasts about 2.5 s
exit_seconds=15     # the bound on the wait for the game to end

scratch=$(mktemp -d)
xvfb_pid=""
game_pid=""
cleanup() {
    if [ -n "$game_pid" ]; then kill "$game_pid" 2>/dev/null || true; fi
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
    rm -rf "$scratch"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

for tool in cpack dpkg-deb dpkg-shlibdeps desktop-file-validate appstreamcli Xvfb xdotool; do
    command -v "$tool" >/dev/null || fail "$tool is missing (tools/install-deps.sh installs it)"
done

# --- build ------------------------------------------------------------------
# The package goes to the scratch directory so that the build tree keeps no
# staging area of ours and parallel runs cannot meet.
timeout 240 cpack -G DEB --config "$build_dir/CPackConfig.cmake" -B "$scratch/pkg" \
    >"$scratch/cpack.log" 2>&1 || {
    cat "$scratch/cpack.log" >&2
    fail "cpack could not build the package"
}
debs=("$scratch"/pkg/plumrae_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one plumrae_<version>_<arch>.deb, got: ${debs[*]}"
deb=${debs[0]}
expected_name="plumrae_$(dpkg-deb -f "$deb" Version)_$(dpkg-deb -f "$deb" Architecture).deb"
[ "$(basename "$deb")" = "$expected_name" ] || fail "package file $(basename "$deb"), expected $expected_name"

# --- control data -----------------------------------------------------------
dpkg-deb -I "$deb" >"$scratch/info"
grep -q '^ Depends: ' "$scratch/info" || fail "no Depends line in the package:
$(cat "$scratch/info")"
depends=$(dpkg-deb -f "$deb" Depends)
# field   expected value
fields=(
    "Package     plumrae"
    "Section     games"
    "Maintainer  The Plumrae developers <plumrae@example.org>"
)
for row in "${fields[@]}"; do
    read -r field value <<<"$row"
    actual=$(dpkg-deb -f "$deb" "$field")
    [ "$actual" = "$value" ] || fail "$field is '$actual', expected '$value'"
done
# The libraries the game cannot start without, as dpkg-shlibdeps names them.
for lib in 'liballegro5\.2' 'liballegro-ttf5\.2' 'liballegro-image5\.2' 'liballegro-physfs5\.2'; do
    grep -Eq "(^|, )$lib( |,|$)" <<<"$depends" || fail "Depends lacks $lib: $depends"
done

# --- files --------------------------------------------------------------------
root=$scratch/root
dpkg-deb -x "$deb" "$root"
game_dir=$root/usr/lib/plumrae

link=$root/usr/bin/plumrae
[ -L "$link" ] || fail "usr/bin/plumrae is not a symbolic link"
[ "$(readlink "$link")" = "../lib/plumrae/plumrae" ] || fail "usr/bin/plumrae points at $(readlink "$link")"
[ -x "$game_dir/plumrae" ] && [ ! -L "$game_dir/plumrae" ] || fail "no executable at usr/lib/plumrae/plumrae"

for asset in haiku.txt tiles.png jap.otf; do
    [ -f "$game_dir/data/$asset" ] || fail "usr/lib/plumrae/data/$asset is missing"
done
# Every file of the source's data directory ships unchanged, licence notices
# included.
while IFS= read -r -d '' file; do
    relative=${file#"$source_dir/data/"}
    cmp -s "$file" "$game_dir/data/$relative" || fail "data/$relative is missing or differs in the package"
done < <(find "$source_dir/data" -type f -print0)

for doc in usr/share/man/man6/plumrae.6 usr/share/doc/plumrae/copyright; do
    [ -s "$root/$doc" ] || fail "$doc is missing"
done
# Whatever icons the source holds are installed in the hicolor theme.
if [ -d "$source_dir/packaging/icons/hicolor" ]; then
    while IFS= read -r -d '' icon; do
        relative=${icon#"$source_dir/packaging/icons/"}
        cmp -s "$icon" "$root/usr/share/icons/$relative" || fail "icon $relative is missing or differs"
    done < <(find "$source_dir/packaging/icons/hicolor" -name plumrae.png -print0)
fi

desktop_file=$root/usr/share/applications/plumrae.desktop
desktop-file-validate "$desktop_file" || fail "the desktop entry does not validate"
grep -q '^Categories=Game;' "$desktop_file" || fail "the desktop entry is not in the Game category"
metainfo=$root/usr/share/metainfo/$app_id.metainfo.xml
appstreamcli validate --no-net "$metainfo" || fail "the AppStream metainfo does not validate"
grep -q '<launchable type="desktop-id">plumrae.desktop</launchable>' "$metainfo" ||
    fail "the metainfo does not launch plumrae.desktop"

# --- run ----------------------------------------------------------------------
if [ -f "$here/lib.sh" ]; then
    # shellcheck source=/dev/null
    source "$here/lib.sh"
fi

# -displayfd lets the server pick a free display, so parallel tests never meet.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$scratch/display" 2>"$scratch/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$scratch/display" ] && break
    sleep 0.1
done
display_number=$(head -n1 "$scratch/display")
[ -n "$display_number" ] || fail "Xvfb did not start: $(cat "$scratch/xvfb.log")"
export DISPLAY=:$display_number

export PATH="$root/usr/bin:$PATH"
[ "$(command -v plumrae)" = "$link" ] || fail "plumrae on PATH is $(command -v plumrae), not the unpacked one"
# From the file-system root, so that nothing can be found relative to the
# working directory.
cd /
plumrae >"$scratch/game.log" 2>&1 &
game_pid=$!

window=""
for _ in $(seq 100); do
    kill -0 "$game_pid" 2>/dev/null || break
    window=$(xdotool search --name '^Plumrae$' 2>/dev/null | head -n1 || true)
    [ -n "$window" ] && break
    sleep 0.1
done
if [ -z "$window" ]; then
    status=0
    wait "$game_pid" || status=$?
    game_pid=""
    fail "the installed game opened no window (exit status $status): $(cat "$scratch/game.log")"
fi

sleep "$splash_seconds"
kill -0 "$game_pid" 2>/dev/null || fail "the installed game ended during the splash: $(cat "$scratch/game.log")"
# Keys reach the window only while the pointer is inside it.
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 4))
xdotool key Escape

for _ in $(seq $((exit_seconds * 10))); do
    kill -0 "$game_pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$game_pid" 2>/dev/null && fail "the game did not quit within $exit_seconds s of Escape in the title menu"
status=0
wait "$game_pid" || status=$?
game_pid=""
[ "$status" -eq 0 ] || fail "the game quit with status $status: $(cat "$scratch/game.log")"
echo "PASS: package $(basename "$deb") builds, unpacks and runs from PATH"
