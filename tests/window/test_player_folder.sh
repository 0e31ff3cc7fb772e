#!/usr/bin/env bash
# The player's own folder, XDG_DATA_HOME/plumrae (HOME/.local/share/plumrae
# when XDG_DATA_HOME is unset, empty or relative), is searched before the
# game's data: a file there is the one the game reads, and a message about it
# names that copy. A missing folder is no error, and the game creates nothing.
# A folder that cannot be used (no permission, not a folder, a path too long
# for the files in it) is skipped with one line on stderr that names it and
# says why, and the game plays on its own data.
#
# Launches. One game lives through the Play cases while the test edits the
# folder between games, as a player would: the files are read afresh at each
# Play, and the game writes nothing into the folder (own_folder_quit ends it).
# The font is read by the title menu, so a broken one ends its run at once,
# and the folder is looked up at start-up: those cases start games of their
# own.
#
# Each case passes or fails on its own: bash test_player_folder.sh [CASE...],
# or WIN_CASES="CASE..." ctest -R window_player_folder.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/game_lib.sh"
source "$(dirname "$0")/bad_data/bad_lib.sh"
[ $# -eq 0 ] || WIN_CASES="$*"

bad_make_dir game
mine="$XDG_DATA_HOME/plumrae"
mkdir -p "$mine"
bad_start_x

# --- Play, with the folder edited between games ---------------------------------
empty_mine() { rm -rf "${mine:?}"/* "$mine"/.[!.]* 2>/dev/null || true; }

# The folder holds what the case put there, and nothing the game made.
holds_only() {
    [ "$(ls -A "$mine")" = "$1" ] || win_fail "the game changed the player's folder: $(ls -A "$mine")"
}

empty_folder() {
    bad_play_runs empty_folder
    holds_only ""
    echo "  an empty folder of one's own: the shipped files"
}

broken_poems() {
    : >"$mine/haiku.txt"
    bad_play_refused broken_poems "$mine/haiku.txt"
    holds_only haiku.txt
    echo "  a broken haiku.txt of one's own is the one read, and named"
}

broken_tiles() {
    echo "not an image" >"$mine/tiles.png"
    bad_play_refused broken_tiles "$mine/tiles.png"
    holds_only tiles.png
    echo "  a broken tiles.png of one's own is the one read, and named"
}

own_poems() {
    printf 'Mine\nmy own first verse\nmy own second verse\nmy own third verse\n' >"$mine/haiku.txt"
    bad_play_runs own_poems
    holds_only haiku.txt
    echo "  a good haiku.txt of one's own plays"
}

# Escape ends the game; once it has ended, the folder is as the test left it.
own_folder_quit() {
    local before end=$((SECONDS + 30))
    before=$(ls -A "$mine")
    win_key Escape
    while win_game_running && [ $SECONDS -lt $end ]; do sleep 0.1; done
    holds_only "$before"
}

shared_case() {
    bad_need_menu "$ROW_NAME"
    empty_mine
    "$ROW_NAME"
}

PLAY_CASES="empty_folder broken_poems broken_tiles own_poems"
if bad_any_wanted $PLAY_CASES own_folder_quit; then
    BAD_RESET=empty_mine
    bad_share_launch
    for ROW_NAME in $PLAY_CASES; do
        win_case "$ROW_NAME" shared_case
    done
    win_case own_folder_quit own_folder_quit --ends 0
    bad_end_shared
fi
empty_mine

# --- the font, read by the title menu -------------------------------------------
# start_with_broken_font CASE PATH: the run ends with status 255 after a box
# naming PATH.
start_with_broken_font() {
    win_start_game "$BAD_BIN"
    win_wait_window || win_fail "$1: no game window"
    bad_stderr_mark
    bad_expect_report "$1" "Cannot run" "$2"
    win_expect_exit 255 30
}

own_font_named() {
    echo "not a font" >"$mine/jap.otf"
    start_with_broken_font "a broken jap.otf of one's own is named" "$mine/jap.otf"
    rm "$mine/jap.otf"
}

# A relative XDG_DATA_HOME does not count, even when it names a folder from
# the game's working directory (WIN_TMP, where "player" is the folder above):
# HOME's folder is read instead.
relative_xdg_data_home() {
    local home="$WIN_TMP/home"
    mkdir -p "$home/.local/share/plumrae"
    echo "not a font either" >"$home/.local/share/plumrae/jap.otf"
    XDG_DATA_HOME=player HOME=$home start_with_broken_font \
        "with a relative XDG_DATA_HOME, HOME's folder is read" "$home/.local/share/plumrae/jap.otf"
}

win_case own_font_named own_font_named
win_case relative_xdg_data_home relative_xdg_data_home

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
import os, shutil, sys
path = sys.argv[1]
shutil.rmtree(path, ignore_errors=True)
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
# One row, in its case's subshell: the folder and XDG_DATA_HOME it makes are
# its own, and go when it ends.
folder_row() {
    local name=$ROW_NAME reason=$ROW_REASON bin=$BAD_BIN said
    if [ "$ROW_RUNNER" = nobody ] && [ "$(id -u)" -eq 0 ]; then
        command -v setpriv >/dev/null || {
            echo "SKIP: $name: running as root, which reads any folder, and setpriv is missing"
            exit 77
        }
        bin=$(bad_nobody_wrapper)
    fi
    trap 'win_case_end_own; chmod 755 "$mine" 2>/dev/null; rm -rf "$mine"' EXIT
    $ROW_MAKER || win_fail "$name: could not make the folder ($ROW_MAKER)"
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
}
while IFS='|' read -r ROW_NAME ROW_MAKER ROW_RUNNER ROW_REASON; do
    ROW_NAME=$(echo $ROW_NAME) ROW_MAKER=$(echo $ROW_MAKER) ROW_RUNNER=$(echo $ROW_RUNNER)
    ROW_REASON=$(echo "$ROW_REASON" | sed 's/^ *//; s/ *$//')
    [ -n "$ROW_NAME" ] || continue
    win_case "$ROW_NAME" folder_row </dev/null
done <<<"$FOLDER_CASES"

# --- no folder at all -----------------------------------------------------------
no_folder() {
    export XDG_DATA_HOME="$WIN_TMP/nobody"
    bad_start_to_menu no_folder
    bad_quit
    [ ! -e "$XDG_DATA_HOME" ] || win_fail "the game created $XDG_DATA_HOME"
    echo "  no folder of one's own: no error, and none is made"
}
win_case no_folder no_folder
