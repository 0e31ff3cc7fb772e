#!/usr/bin/env bash
# The player's own folder, XDG_DATA_HOME/plumrae (HOME/.local/share/plumrae
# when XDG_DATA_HOME is unset, empty or relative), is searched before the
# game's data: a file there is the one the game reads, and a message about it
# names that copy. A missing folder is no error, and the game creates nothing.
# A folder that cannot be used (no permission, not a folder, a path too long
# for the files in it) is skipped with one line on stderr that names it and
# says why, and the game plays on its own data.
#
# One game lives through the Play cases while the test edits the folder
# between games, as a player would: the files are read afresh at each Play.
# The font is read by the title menu, so a broken one ends the run at once.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/game_lib.sh"
source "$(dirname "$0")/bad_data/bad_lib.sh"

bad_make_dir game
mine="$XDG_DATA_HOME/plumrae"
mkdir -p "$mine"
win_start_x 640x480x24

# --- Play, with the folder edited between games ---------------------------------
bad_start_to_menu start
bad_play_runs empty_folder
bad_ok "an empty folder of one's own: the shipped files"

: >"$mine/haiku.txt"
bad_play_refused broken_poems "$mine/haiku.txt"
bad_ok "a broken haiku.txt of one's own is the one read, and named"

rm "$mine/haiku.txt"
echo "not an image" >"$mine/tiles.png"
bad_play_refused broken_tiles "$mine/tiles.png"
bad_ok "a broken tiles.png of one's own is the one read, and named"

rm "$mine/tiles.png"
printf 'Mine\nmy own first verse\nmy own second verse\nmy own third verse\n' >"$mine/haiku.txt"
bad_play_runs own_poems
bad_ok "a good haiku.txt of one's own plays"

bad_quit
[ "$(ls -A "$mine")" = haiku.txt ] || win_fail "the game changed the player's folder: $(ls -A "$mine")"
rm "$mine/haiku.txt"

# --- the font, read by the title menu -------------------------------------------
# start_with_broken_font CASE PATH: the run ends with status 255 after a box
# naming PATH.
start_with_broken_font() {
    win_start_game "$BAD_BIN"
    win_wait_window || win_fail "$1: no game window"
    bad_stderr_mark
    bad_expect_report "$1" "Cannot run" "$2"
    win_expect_exit 255 30
    bad_ok "$1"
}

echo "not a font" >"$mine/jap.otf"
start_with_broken_font "a broken jap.otf of one's own is named" "$mine/jap.otf"

# A relative XDG_DATA_HOME does not count, even when it names a folder from
# the game's working directory (WIN_TMP, where "player" is the folder above):
# HOME's folder is read instead.
home="$WIN_TMP/home"
mkdir -p "$home/.local/share/plumrae"
echo "not a font either" >"$home/.local/share/plumrae/jap.otf"
XDG_DATA_HOME=player HOME=$home start_with_broken_font \
    "with a relative XDG_DATA_HOME, HOME's folder is read" "$home/.local/share/plumrae/jap.otf"

# --- a folder the game cannot use ------------------------------------------------
# Each row makes the folder unusable in its own way; the game starts, says in
# one line on stderr that it skips the folder and why, and plays on its own
# data. The folder with no permission needs an ordinary user (root reads any
# folder): that row runs the game as user 65534, as the bad-data tests do.
rm -rf "$mine"
make_mode_000() { mkdir -p "$mine" && chmod 000 "$mine"; }
make_a_file() { echo "not a folder" >"$mine"; }
# XDG_DATA_HOME/plumrae 4,088 characters long: the folder itself can be looked
# up, but a file name after it passes the system's 4,096 bytes.
make_path_4088() {
    XDG_DATA_HOME=$(python3 - "$WIN_TMP/long" <<'EOF'
import os, sys
path = sys.argv[1]
while len(path) + 201 + len("/plumrae") < 4088:
    path += "/" + "d" * 200
path += "/" + "e" * (4088 - len("/plumrae") - len(path) - 1)
os.makedirs(path + "/plumrae")
print(path)
EOF
)
    export XDG_DATA_HOME
    mine="$XDG_DATA_HOME/plumrae"
}

# case        | maker          | runs as | the reason given
FOLDER_CASES="
mode_000      | make_mode_000  | nobody  | permission denied
a_file        | make_a_file    | root    | not a folder
path_4088     | make_path_4088 | root    | its path is 4088 characters long, too long for the files in it to be opened
"
while IFS='|' read -r name maker runner reason; do
    name=$(echo $name) maker=$(echo $maker) runner=$(echo $runner)
    reason=$(echo "$reason" | sed 's/^ *//; s/ *$//')
    [ -n "$name" ] || continue
    $maker
    : >"$GAME_STDERR"
    bin=$BAD_BIN
    if [ "$runner" = nobody ] && [ "$(id -u)" -eq 0 ]; then
        command -v setpriv >/dev/null || {
            echo "SKIP: $name: running as root, which reads any folder, and setpriv is missing"
            continue
        }
        bin=$(bad_nobody_wrapper)
    fi
    BAD_BIN=$bin bad_start_to_menu "$name"
    said=$(grep '^plumrae:' "$GAME_STDERR")
    [ "$(echo "$said" | wc -l)" -eq 1 ] || win_fail "$name: not one line on stderr: $said"
    echo "$said" | grep -q "^plumrae: Player folder skipped: .*plumrae: $reason; the game reads its own data\$" ||
        win_fail "$name: the line does not name the folder and say \"$reason\": $said"
    echo "  $name: $(echo "$said" | cut -c1-200)"
    bad_play_runs "$name"
    bad_check_memory "$name"
    echo "figure: $name: peak resident memory $(($(bad_peak_kb) / 1024)) MB"
    bad_quit
    chmod 755 "$mine" 2>/dev/null || true
    rm -rf "$mine"
    bad_ok "$name: the folder skipped with a line, the game played on its own data"
done <<<"$FOLDER_CASES"

# --- no folder at all -----------------------------------------------------------
export XDG_DATA_HOME="$WIN_TMP/nobody"
bad_start_to_menu no_folder
bad_quit
[ ! -e "$XDG_DATA_HOME" ] || win_fail "the game created $XDG_DATA_HOME"
bad_ok "no folder of one's own: no error, and none is made"
echo "PASS: the player's own folder comes first"
