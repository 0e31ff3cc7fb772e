#!/usr/bin/env bash
# "extradata.zip" beside "data" is searched after it: a file only in the
# archive is found, and a file in both comes from "data". The menu's font is
# the file: the menu comes up only when a good "jap.otf" is found.
source "$(dirname "$0")/lib.sh"

menu_comes_up() {
    win_start_game "$1"
    win_wait_window || win_fail "$2: no game window"
    win_pointer_into 100 100
    win_wait_colour '#FFFFFF' || win_fail "$2: the title menu never came up"
    win_key Escape
    win_expect_exit 0
}

win_start_x

# The font only in the archive.
only=$(win_copy_binary "$WIN_TMP/only")
win_copy_data "$WIN_TMP/only/data"
mv "$WIN_TMP/only/data/jap.otf" "$WIN_TMP/jap.otf"
(cd "$WIN_TMP" && zip -q "$WIN_TMP/only/extradata.zip" jap.otf)
menu_comes_up "$only" "font only in extradata.zip"

# A broken font in the archive, the good one in "data".
both=$(win_copy_binary "$WIN_TMP/both")
win_copy_data "$WIN_TMP/both/data"
mkdir -p "$WIN_TMP/broken"
echo "not a font" >"$WIN_TMP/broken/jap.otf"
(cd "$WIN_TMP/broken" && zip -q "$WIN_TMP/both/extradata.zip" jap.otf)
menu_comes_up "$both" "font in both"
echo "ok: extradata.zip"
