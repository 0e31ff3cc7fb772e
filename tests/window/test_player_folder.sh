#!/usr/bin/env bash
# The player's own folder, XDG_DATA_HOME/plumrae (HOME/.local/share/plumrae
# when XDG_DATA_HOME is unset, empty or relative), is searched before the
# game's data: a file there is the one the game reads, and a message about it
# names that copy. A missing folder is no error, and the game creates nothing.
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

# --- no folder at all -----------------------------------------------------------
export XDG_DATA_HOME="$WIN_TMP/nobody"
bad_start_to_menu no_folder
bad_quit
[ ! -e "$XDG_DATA_HOME" ] || win_fail "the game created $XDG_DATA_HOME"
bad_ok "no folder of one's own: no error, and none is made"
echo "PASS: the player's own folder comes first"
