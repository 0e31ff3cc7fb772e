#!/usr/bin/env bash
# The Debian package, end to end: build it from the build tree, check its
# control data and the files it carries, unpack it into a scratch root (never
# into this machine), then start the unpacked game through PATH from another
# working directory in an X server of its own, and quit it from the title menu.
# The run proves that the bin/ link finds the data beside the real executable.
# No errexit: every step that can fail says so below, and errexit would cut
# short the helpers' EXIT trap at its first kill of an already reaped pid.
set -uo pipefail

build_dir=${PLUMRAE_BUILD_DIR:?PLUMRAE_BUILD_DIR must name the build directory}
source_dir=${PLUMRAE_SOURCE_DIR:?PLUMRAE_SOURCE_DIR must name the source directory}
# The helpers own the X server, the game's pid, WIN_TMP and the EXIT trap that
# ends them and removes it.
# shellcheck source=tests/window/lib.sh
source "$(dirname "$0")/lib.sh"

app_id=io.github.plumrae.Plumrae
menu_seconds=30     # the bound on the wait for the title menu
exit_seconds=15     # the bound on the wait for the game to end
scratch=$WIN_TMP

for tool in cpack dpkg-deb dpkg-shlibdeps desktop-file-validate appstreamcli Xvfb xdotool; do
    command -v "$tool" >/dev/null || win_fail "$tool is missing (tools/install-deps.sh installs it)"
done

# --- build ------------------------------------------------------------------
# The package goes to the scratch directory so that the build tree keeps no
# staging area of ours and parallel runs cannot meet. cpack first brings the
# build up to date, which under `make test` finds nothing to do.
timeout 240 cpack -G DEB --config "$build_dir/CPackConfig.cmake" -B "$scratch/pkg" \
    >"$scratch/cpack.log" 2>&1 || {
    cat "$scratch/cpack.log" >&2
    win_fail "cpack could not build the package"
}
debs=("$scratch"/pkg/plumrae_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || win_fail "expected one plumrae_<version>_<arch>.deb, got: ${debs[*]}"
deb=${debs[0]}
expected_name="plumrae_$(dpkg-deb -f "$deb" Version)_$(dpkg-deb -f "$deb" Architecture).deb"
[ "$(basename "$deb")" = "$expected_name" ] || win_fail "package file $(basename "$deb"), expected $expected_name"

# --- control data -----------------------------------------------------------
dpkg-deb -I "$deb" >"$scratch/info" || win_fail "dpkg-deb cannot read $deb"
grep -q '^ Depends: ' "$scratch/info" || win_fail "no Depends line in the package:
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
    [ "$actual" = "$value" ] || win_fail "$field is '$actual', expected '$value'"
done
# The libraries the game cannot start without, as dpkg-shlibdeps names them,
# and the dialog add-on's, which it opens only to show an error.
for lib in 'liballegro5\.2' 'liballegro-ttf5\.2' 'liballegro-image5\.2' 'liballegro-physfs5\.2' \
    'liballegro-dialog5\.2'; do
    grep -Eq "(^|, )$lib( |,|$)" <<<"$depends" || win_fail "Depends lacks $lib: $depends"
done

# --- files --------------------------------------------------------------------
root=$scratch/root
dpkg-deb -x "$deb" "$root" || win_fail "dpkg-deb cannot unpack $deb"
game_dir=$root/usr/lib/plumrae

link=$root/usr/bin/plumrae
[ -L "$link" ] || win_fail "usr/bin/plumrae is not a symbolic link"
[ "$(readlink "$link")" = "../lib/plumrae/plumrae" ] || win_fail "usr/bin/plumrae points at $(readlink "$link")"
[ -x "$game_dir/plumrae" ] && [ ! -L "$game_dir/plumrae" ] || win_fail "no executable at usr/lib/plumrae/plumrae"

for asset in haiku.txt tiles.png jap.otf; do
    [ -f "$game_dir/data/$asset" ] || win_fail "usr/lib/plumrae/data/$asset is missing"
done
# Every file of the source's data directory ships unchanged, licence notices
# included.
while IFS= read -r -d '' file; do
    relative=${file#"$source_dir/data/"}
    cmp -s "$file" "$game_dir/data/$relative" || win_fail "data/$relative is missing or differs in the package"
done < <(find "$source_dir/data" -type f -print0)

for doc in usr/share/man/man6/plumrae.6 usr/share/doc/plumrae/copyright; do
    [ -s "$root/$doc" ] || win_fail "$doc is missing"
done
# Whatever icons the source holds are installed in the hicolor theme.
if [ -d "$source_dir/packaging/icons/hicolor" ]; then
    while IFS= read -r -d '' icon; do
        relative=${icon#"$source_dir/packaging/icons/"}
        cmp -s "$icon" "$root/usr/share/icons/$relative" || win_fail "icon $relative is missing or differs"
    done < <(find "$source_dir/packaging/icons/hicolor" -name plumrae.png -print0)
fi

desktop_file=$root/usr/share/applications/plumrae.desktop
desktop-file-validate "$desktop_file" || win_fail "the desktop entry does not validate"
grep -q '^Categories=Game;' "$desktop_file" || win_fail "the desktop entry is not in the Game category"
metainfo=$root/usr/share/metainfo/$app_id.metainfo.xml
[ -s "$metainfo" ] || win_fail "usr/share/metainfo/$app_id.metainfo.xml is missing"
# The tree check also finds the desktop entry that the metainfo launches.
appstreamcli validate-tree --no-net "$root/usr" || win_fail "the AppStream metainfo does not validate"
grep -q '<launchable type="desktop-id">plumrae.desktop</launchable>' "$metainfo" ||
    win_fail "the metainfo does not launch plumrae.desktop"
# The release notes and the manual follow the project's version.
version=$(dpkg-deb -f "$deb" Version)
grep -q "<release version=\"$version\"" "$metainfo" || win_fail "the metainfo has no release $version"
grep -q "^\.TH PLUMRAE 6 .*\"Plumrae $version\"" "$root/usr/share/man/man6/plumrae.6" ||
    win_fail "the manual page is not for version $version"

# --- run ----------------------------------------------------------------------
win_start_x
export PATH="$root/usr/bin:$PATH"
[ "$(command -v plumrae)" = "$link" ] || win_fail "plumrae on PATH is $(command -v plumrae), not the unpacked one"
# By name, through PATH, from a working directory that holds no "data": the
# assets can only be found beside the real executable behind the link.
[ ! -e "$scratch/data" ] && [ ! -e "$scratch/extradata.zip" ] || win_fail "the working directory holds game data"
win_start_game plumrae
win_wait_window || win_fail "the installed game opened no window"

# Past the splash (about 2.5 s): the title menu's selected item is white.
win_wait_colour '#FFFFFF' "" "$menu_seconds" || win_fail "the title menu did not show"
# Above the menu's items, so that the pointer selects nothing.
win_pointer_into $((WIN_SCREEN_WIDTH / 2)) $((WIN_SCREEN_HEIGHT / 4))
win_key Escape
win_expect_exit 0 "$exit_seconds"
echo "PASS: package $(basename "$deb") builds, unpacks and runs from PATH"
