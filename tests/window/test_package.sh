#!/usr/bin/env bash
# The Debian packages, end to end: build plumrae, plumrae-data and
# plumrae-check-poems from the build tree, ask lintian for its verdict, check
# their control data (the checker's analyser and dictionaries its Recommends,
# and none of them the game's) and the files they carry, unpack them into a scratch root, then start the unpacked
# game through PATH from another working directory in an X server of its own.
# There a haiku.txt in the player's own folder (a temporary XDG_DATA_HOME) is
# the one the game reads: a broken one is named by its path; without it the
# shipped poems play. The run proves that the command in usr/games finds the
# data through the real executable and its data link.
# Then, when run as root on a machine that has no Plumrae installed (as CI
# is), the packages are installed for real with dpkg, the installed game is
# started from another folder and quit, and the packages are purged again,
# leaving nothing behind.
# Also: a `cmake --install` to a user prefix keeps its command in bin/.
# No errexit: every step that can fail says so below, and errexit would cut
# short the helpers' EXIT trap at its first kill of an already reaped pid.
set -uo pipefail

build_dir=${PLUMRAE_BUILD_DIR:?PLUMRAE_BUILD_DIR must name the build directory}
source_dir=${PLUMRAE_SOURCE_DIR:?PLUMRAE_SOURCE_DIR must name the source directory}
# The helpers own the X server, the game's pid, WIN_TMP and the EXIT trap that
# ends them and removes it.
# shellcheck source=tests/window/lib.sh
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/game_lib.sh"
source "$(dirname "$0")/bad_data/bad_lib.sh"

app_id=io.github.plumrae.Plumrae
scratch=$WIN_TMP
tools=(cpack dpkg-deb dpkg-shlibdeps lintian desktop-file-validate appstreamcli Xvfb xdotool)

missing_tools() {
    local tool
    for tool in "${tools[@]}"; do
        command -v "$tool" >/dev/null || echo "$tool"
    done
}
if [ -n "$(missing_tools)" ]; then
    echo "Missing: $(missing_tools | tr '\n' ' '); running tools/install-deps.sh"
    "$source_dir/tools/install-deps.sh" || win_fail "tools/install-deps.sh failed"
    [ -z "$(missing_tools)" ] || win_fail "still missing after tools/install-deps.sh: $(missing_tools | tr '\n' ' ')"
fi

# --- build ------------------------------------------------------------------
# The packages go to the scratch directory so that the build tree keeps no
# staging area of ours and parallel runs cannot meet. cpack first brings the
# build up to date, which under `make test` finds nothing to do.
timeout 240 cpack -G DEB --config "$build_dir/CPackConfig.cmake" -B "$scratch/pkg" \
    >"$scratch/cpack.log" 2>&1 || {
    cat "$scratch/cpack.log" >&2
    win_fail "cpack could not build the packages"
}
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build_dir/CPackConfig.cmake")
[ -n "$version" ] || win_fail "no package version in CPackConfig.cmake"
arch=$(dpkg --print-architecture)
deb=$scratch/pkg/plumrae_${version}_${arch}.deb
data_deb=$scratch/pkg/plumrae-data_${version}_all.deb
checker_deb=$scratch/pkg/plumrae-check-poems_${version}_${arch}.deb
for package in "$deb" "$data_deb" "$checker_deb"; do
    [ -f "$package" ] || win_fail "no $(basename "$package"); cpack made: $(ls "$scratch/pkg")"
done

# --- lintian ------------------------------------------------------------------
# Not one tag of any kind, pedantic and experimental ones included; what the
# game's design makes lintian report is overridden in the package, each
# override with its reason above it.
lintian --pedantic --display-info --display-experimental --fail-on error,warning,info,pedantic \
    "$deb" "$data_deb" "$checker_deb" >"$scratch/lintian.log" 2>"$scratch/lintian.err"
status=$?
if [ "$status" != 0 ] || grep -q . "$scratch/lintian.log"; then
    cat "$scratch/lintian.log" "$scratch/lintian.err" >&2
    win_fail "lintian reports tags (status $status)"
fi
overrides=$source_dir/packaging/plumrae-data.lintian-overrides
awk '/^#/ { reason = 1; next } /^$/ { reason = 0; next } !reason { bad = 1; print }
     END { exit bad }' "$overrides" >"$scratch/bare" ||
    win_fail "lintian overrides without a reason above them: $(cat "$scratch/bare")"
echo "ok: lintian --pedantic finds nothing in $(basename "$deb"), $(basename "$data_deb") and $(basename "$checker_deb")"

# --- control data -----------------------------------------------------------
maintainer=$(sed -n 's/^PLUMRAE_MAINTAINER:STRING=//p' "$build_dir/CMakeCache.txt")
homepage=$(sed -n 's/^PLUMRAE_HOMEPAGE:STRING=//p' "$build_dir/CMakeCache.txt")
# package       field         expected value
fields=(
    "$deb       Package       plumrae"
    "$deb       Section       games"
    "$deb       Architecture  $arch"
    "$deb       Maintainer    $maintainer"
    "$deb       Homepage      $homepage"
    "$data_deb  Package       plumrae-data"
    "$data_deb  Section       games"
    "$data_deb  Architecture  all"
    "$data_deb  Maintainer    $maintainer"
    "$checker_deb  Package    plumrae-check-poems"
    "$checker_deb  Section    games"
    "$checker_deb  Architecture  $arch"
    "$checker_deb  Maintainer    $maintainer"
)
for row in "${fields[@]}"; do
    read -r package field value <<<"$row"
    actual=$(dpkg-deb -f "$package" "$field")
    [ "$actual" = "$value" ] || win_fail "$(basename "$package"): $field is '$actual', expected '$value'"
done
depends=$(dpkg-deb -f "$deb" Depends)
# The libraries the game cannot start without, as dpkg-shlibdeps names them
# (libzip's reads "extradata.zip"), the dialog add-on's, which it opens only
# to show an error, and its data of the very same version.
for dependency in 'liballegro5\.2' 'liballegro-ttf5\.2' 'liballegro-image5\.2' 'liballegro-physfs5\.2' \
    'libzip4' 'liballegro-dialog5\.2' "plumrae-data \\(= ${version//./\\.}\\)"; do
    grep -Eq "(^|, )$dependency( |,|$)" <<<"$depends" || win_fail "Depends lacks $dependency: $depends"
done
# The checker comes with the game, whose data link it reads the font through;
# MeCab, its dictionary and the pronouncing dictionary are only recommended,
# and the game's own package names none of them.
checker_depends=$(dpkg-deb -f "$checker_deb" Depends)
grep -Eq "(^|, )plumrae \\(= ${version//./\\.}\\)" <<<"$checker_depends" ||
    win_fail "the checker's Depends lacks plumrae (= $version): $checker_depends"
recommends=$(dpkg-deb -f "$checker_deb" Recommends)
for recommended in libmecab2 mecab-ipadic-utf8 pocketsphinx-en-us; do
    grep -Eq "(^|, )$recommended(,|$)" <<<"$recommends" ||
        win_fail "the checker's Recommends lacks $recommended: $recommends"
done
! grep -Eq "mecab|pocketsphinx" <<<"$checker_depends" ||
    win_fail "the checker depends on what it only recommends: $checker_depends"
game_relations=$(dpkg-deb -f "$deb" Depends Recommends)
! grep -Eq "mecab|pocketsphinx|plumrae-check-poems" <<<"$game_relations" ||
    win_fail "the game's package needs the checker or what it reads: $game_relations"
! dpkg-deb -c "$deb" | grep -q check-poems || win_fail "the game's package carries the checker"

# --- files --------------------------------------------------------------------
root=$scratch/root
for package in "$deb" "$data_deb" "$checker_deb"; do
    dpkg-deb -x "$package" "$root" || win_fail "dpkg-deb cannot unpack $package"
done
game_dir=$root/usr/libexec/plumrae
shared=$root/usr/share/games/plumrae

# link                                  points at
links=(
    "usr/games/plumrae                  ../libexec/plumrae/plumrae"
    "usr/games/plumrae-check-poems      ../libexec/plumrae/plumrae-check-poems"
    "usr/libexec/plumrae/data           ../../share/games/plumrae"
)
for row in "${links[@]}"; do
    read -r link target <<<"$row"
    [ -L "$root/$link" ] || win_fail "$link is not a symbolic link"
    [ "$(readlink "$root/$link")" = "$target" ] || win_fail "$link points at $(readlink "$root/$link")"
done
for program in plumrae plumrae-check-poems; do
    [ -x "$game_dir/$program" ] && [ ! -L "$game_dir/$program" ] ||
        win_fail "no executable at usr/libexec/plumrae/$program"
done

# Every file of the source's data directory ships unchanged: the assets in the
# shared data, the licence notices with the documents.
while IFS= read -r -d '' file; do
    relative=${file#"$source_dir/data/"}
    case $relative in
    *LICENSE* | *LICENCE* | *License* | *license* | *COPYING* | *OFL*) shipped=$root/usr/share/doc/plumrae-data/$relative ;;
    *) shipped=$shared/$relative ;;
    esac
    cmp -s "$file" "$shipped" || win_fail "data/$relative is missing or differs at ${shipped#"$root/"}"
done < <(find "$source_dir/data" -type f -print0)
for asset in haiku.txt tiles.png jap.otf; do
    [ -f "$game_dir/data/$asset" ] || win_fail "usr/libexec/plumrae/data/$asset cannot be reached"
done

for doc in usr/share/doc/plumrae/copyright usr/share/doc/plumrae-data/copyright \
    usr/share/doc/plumrae-check-poems/copyright; do
    [ -s "$root/$doc" ] || win_fail "$doc is missing"
done
# Compressed as Debian wants them, each for this version.
# file                                        what names the version
compressed=(
    "usr/share/doc/plumrae/changelog.gz           ^plumrae \\($version\\) "
    "usr/share/doc/plumrae-data/changelog.gz      ^plumrae \\($version\\) "
    "usr/share/doc/plumrae-check-poems/changelog.gz  ^plumrae \\($version\\) "
    "usr/share/man/man6/plumrae.6.gz              ^\\.TH PLUMRAE 6 .*\"Plumrae $version\""
    "usr/share/man/man6/plumrae-check-poems.6.gz  ^\\.TH PLUMRAE-CHECK-POEMS 6 .*\"Plumrae $version\""
)
for row in "${compressed[@]}"; do
    read -r file pattern <<<"$row"
    gzip -t "$root/$file" 2>/dev/null || win_fail "$file is missing or not gzip"
    zcat "$root/$file" | grep -Eq "$pattern" || win_fail "$file is not for version $version"
done
[ ! -e "$root/usr/share/man/man6/plumrae.6" ] || win_fail "an uncompressed manual page ships"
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
grep -q "<release version=\"$version\"" "$metainfo" || win_fail "the metainfo has no release $version"

# --- the commands, with no display ----------------------------------------------
export PATH="$root/usr/games:$PATH"
[ "$(command -v plumrae)" = "$root/usr/games/plumrae" ] ||
    win_fail "plumrae on PATH is $(command -v plumrae), not the unpacked one"
out=$(cd / && env -u DISPLAY timeout 20 plumrae --version) || win_fail "plumrae --version failed"
[ "$out" = "plumrae $version" ] || win_fail "plumrae --version says '$out'"
out=$(cd / && env -u DISPLAY timeout 20 plumrae --help) || win_fail "plumrae --help failed"
grep -qxF "  $game_dir/data" <<<"$out" || win_fail "plumrae --help does not name $game_dir/data:
$out"
# The checker finds the game's font from any folder.
printf 'T\na\nb\nc\n' >"$scratch/mine.txt"
out=$(cd / && timeout 60 plumrae-check-poems "$scratch/mine.txt" 2>&1) || win_fail "plumrae-check-poems failed:
$out"
grep -qF "checked with the font $game_dir/data/jap.otf" <<<"$out" ||
    win_fail "plumrae-check-poems did not use the installed font:
$out"
echo "ok: the unpacked commands answer from another folder"

# --- the game, from PATH, with a folder of the player's own ----------------------
win_start_x 640x480x24
# By name, through PATH, from a working directory that holds no "data": the
# assets can only be found beside the real executable behind the link.
[ ! -e "$scratch/data" ] && [ ! -e "$scratch/extradata.zip" ] || win_fail "the working directory holds game data"
mine=$XDG_DATA_HOME/plumrae
mkdir -p "$mine"
: >"$mine/haiku.txt"
BAD_BIN=plumrae
bad_start_to_menu "installed game"
bad_play_refused "the player's broken haiku.txt" "$mine/haiku.txt"
bad_ok "the player's haiku.txt is the one the installed game reads"
rm "$mine/haiku.txt"
bad_play_runs "the shipped poems"
bad_ok "without it, the installed poems play"
bad_quit

# --- a real install --------------------------------------------------------------
installed_files=$scratch/installed-files
purge_installed() {
    dpkg --purge plumrae-check-poems plumrae plumrae-data >"$scratch/purge.log" 2>&1
}
# Two build trees tested at once on one machine take turns here: one install
# at a time, and each sees the other's packages gone before it looks.
if [ "$(id -u)" -eq 0 ]; then
    exec {install_lock}>/tmp/plumrae-package-test.lock
    flock -w 600 "$install_lock" || win_fail "another tree's package test held the install for 10 minutes"
fi
if [ "$(id -u)" -ne 0 ]; then
    echo "note: not root, so the packages are not installed for real"
elif dpkg-query -W -f='${Status}' plumrae plumrae-data plumrae-check-poems 2>/dev/null | grep -q installed; then
    echo "note: Plumrae is installed on this machine already, so it is left as it is"
else
    # Purged however the test ends; the helpers' own clean-up keeps the status.
    trap 'rc=$?; purge_installed; (exit $rc); win_cleanup' EXIT
    timeout 120 dpkg -i "$data_deb" "$deb" "$checker_deb" >"$scratch/dpkg.log" 2>&1 || {
        cat "$scratch/dpkg.log" >&2
        win_fail "dpkg could not install the packages"
    }
    dpkg -L plumrae plumrae-data plumrae-check-poems >"$installed_files" || win_fail "dpkg does not list the installed files"
    grep -qx /usr/games/plumrae "$installed_files" || win_fail "dpkg installed no /usr/games/plumrae"
    out=$(cd / && env -u DISPLAY PATH=/usr/games:/usr/bin:/bin timeout 20 plumrae --version) ||
        win_fail "the installed plumrae --version failed"
    [ "$out" = "plumrae $version" ] || win_fail "the installed plumrae --version says '$out'"
    out=$(cd / && timeout 60 /usr/games/plumrae-check-poems "$scratch/mine.txt" 2>&1) ||
        win_fail "the installed plumrae-check-poems failed:
$out"
    grep -qF "checked with the font /usr/libexec/plumrae/data/jap.otf" <<<"$out" ||
        win_fail "the installed plumrae-check-poems did not use the installed font:
$out"
    BAD_BIN=/usr/games/plumrae
    bad_start_to_menu "the installed game"
    bad_play_runs "the installed poems"
    bad_ok "the installed game plays its shipped poems"
    bad_quit
    purge_installed || {
        cat "$scratch/purge.log" >&2
        win_fail "dpkg could not purge the packages"
    }
    trap win_cleanup EXIT
    while IFS= read -r file; do
        [ -d "$file" ] || [ ! -e "$file" ] || win_fail "$file stayed after the purge"
    done <"$installed_files"
    ! dpkg-query -W plumrae plumrae-data plumrae-check-poems >/dev/null 2>&1 || win_fail "dpkg still knows the packages after the purge"
    echo "ok: installed with dpkg, played from /usr/games, purged without a trace"
fi

# --- a user prefix ---------------------------------------------------------------
user=$scratch/user
timeout 120 cmake --install "$build_dir" --prefix "$user" >"$scratch/install.log" 2>&1 || {
    cat "$scratch/install.log" >&2
    win_fail "cmake --install to a user prefix failed"
}
[ -L "$user/bin/plumrae" ] && [ ! -e "$user/games" ] || win_fail "the user prefix has no bin/plumrae, or has games/"
out=$(cd / && env -u DISPLAY timeout 20 "$user/bin/plumrae" --help) || win_fail "bin/plumrae --help failed"
grep -qxF "  $user/libexec/plumrae/data" <<<"$out" || win_fail "bin/plumrae --help does not name its data"
[ -f "$user/libexec/plumrae/data/haiku.txt" ] || win_fail "the user prefix's data link leads nowhere"
echo "PASS: packages $(basename "$deb"), $(basename "$data_deb") and $(basename "$checker_deb") pass lintian, unpack and run from PATH"
