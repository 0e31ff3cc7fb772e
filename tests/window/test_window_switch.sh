#!/usr/bin/env bash
# Under a window manager (openbox) on a 1600 x 1200 screen, `plumrae --window`
# opens a 1024 x 768 window, smaller than the screen, and F11 and Alt+Enter
# switch it to full screen and back: in the title menu (which stays centred
# and chooses nothing), on a board (the same board, read at each size by the
# game's own refitted layout, the keys still walking, no cell outlined while
# the pointer rests off the board) and on a poem (its card centred on the
# screen, then in the window). The window manager keeps the
# window at 320 x 240 or more.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/game_lib.sh"

GAME_LOOK_EXTRA=(--keys --cells)

win_start_x 1600x1200x24
win_start_wm
win_start_game --fixed-time 1700000000 --arg --window
win_wait_window || win_fail "no game window"

# Waits until the game's window is W x H; sets AT to its geometry.
wait_size() {
    local want="$1 $2" x y w h end=$((SECONDS + 10))
    while [ $SECONDS -lt $end ]; do
        read -r x y w h < <(win_window_geometry)
        if [ "$w $h" = "$want" ]; then
            AT="$x $y $w $h"
            return 0
        fi
        sleep 0.1
    done
    win_fail "the window is $w x $h, not $want"
}

# The white item of the menu is centred on the window, inside it (the window
# manager's title bar, outside, has white letters too).
menu_centred() {
    local x y w h
    read -r x y w h <<<"$1"
    win_wait_colour '#FFFFFF' "${w}x$h+$x+$y" 10 || win_fail "no menu item shown in the window at $1"
    win_settle 10 menu_centred_now "$1"
}

# The menu as it is drawn now: the window is newly sized, so it may still be
# drawn at the old size for a frame or two.
menu_centred_now() {
    local x y w h bx by bw bh
    read -r x y w h <<<"$1"
    win_screenshot "$WIN_TMP/screen.png"
    convert "$WIN_TMP/screen.png" -crop "${w}x$h+$x+$y" +repage "$WIN_TMP/menu.png"
    read -r bx by bw bh < <(win_colour_box "$WIN_TMP/menu.png" '#FFFFFF')
    [ "$bw" -gt 0 ] || win_fail "no menu item shown in the window at $1"
    # To three menu units: the items are centred on their measured boxes,
    # not on the letters' own pixels.
    local middle=$((bx + bw / 2)) near=$((3 * h / 480 + 1))
    [ $((middle - w / 2)) -le $near ] && [ $((w / 2 - middle)) -le $near ] ||
        win_fail "the menu's item is centred at x = $middle of the window at $1"
}

# Reads the board or poem in the window of geometry $1, begun at 1024 x 768.
look_in() {
    local x y w h
    read -r x y w h <<<"$1"
    game_use_area "$x" "$y" "$w" "$h" 1024 768
    game_look
}

wait_size 1024 768
window=$AT
[ 1024 -lt "$WIN_SCREEN_WIDTH" ] || win_fail "the window is not smaller than the screen"
menu_centred "$window"

# The menu: F11 and back, Alt+Enter and back; neither chooses an item.
win_key F11
wait_size 1600 1200
menu_centred "$AT"
win_key F11
wait_size 1024 768
menu_centred "$AT"
win_key alt+Return
wait_size 1600 1200
full=$AT
menu_centred "$full"
win_key alt+Return
wait_size 1024 768
window=$AT
menu_centred "$window"

# A board: the same cells read in the window, full screen and back. The
# pointer rests in the screen's corner, outside the window and, full screen,
# below and right of the board: no cell is outlined at any size.
win_move $((WIN_SCREEN_WIDTH - 1)) $((WIN_SCREEN_HEIGHT - 1))
win_key Return
look_in "$window"
end=$((SECONDS + 20))
while [ "${GAME_SEEN%% *}" != board ] && [ $SECONDS -lt $end ]; do
    sleep 0.2
    look_in "$window"
done
read -r kind level words pc pr _ _ _ keys cells <<<"$GAME_SEEN"

# The checks below run through win_settle: after a switch the game draws at
# the new size from its next frame, and a loaded machine may take a while.
# The outline is the only pure blue or red the game draws.
no_outline_in() {
    local x y w h colour
    read -r x y w h <<<"$1"
    for colour in '#0000FF' '#FF0000'; do
        [ "$(win_count_colour "xwd:$GAME_SHOT" "$colour" "${w}x$h+$x+$y")" -eq 0 ] ||
            game_fail "a cell is outlined in $colour, the pointer off the board, in the window at $1"
    done
}
board_in() {
    look_in "$1"
    read -r kind _ _ _ _ _ _ _ _ seen <<<"$GAME_SEEN"
    [ "$kind $seen" = "board $cells" ] || game_fail "full screen, the board reads $GAME_SEEN, not $cells"
}
walked_in() {
    look_in "$1"
    read -r kind _ _ npc npr _ <<<"$GAME_SEEN"
    [ "$npc $npr" != "$pc $pr" ] && [ "$npc" != "-" ] || game_fail "$key did not walk on the full-screen board: $GAME_SEEN"
}
stands_in() {
    look_in "$1"
    read -r kind _ _ wpc wpr _ <<<"$GAME_SEEN"
    [ "$kind $wpc $wpr" = "board $npc $npr" ] || game_fail "back in the window, the board reads $GAME_SEEN"
}
# Centred to two units on the full screen: the card stands at a whole unit,
# and its white fill stops inside a dark outline.
poem_full() {
    look_in "$1"
    read -r kind left right bottom <<<"$GAME_SEEN"
    [ "$kind" = poem ] && [ "$left" != "-" ] || game_fail "full screen, the poem reads $GAME_SEEN"
    middle=$(((left + right) / 2))
    [ $((middle - 800)) -le 5 ] && [ $((800 - middle)) -le 5 ] ||
        game_fail "full screen, the card is centred at $middle, not 800"
}
poem_in_window() {
    look_in "$1"
    read -r kind left right _ <<<"$GAME_SEEN"
    read -r x _ w _ <<<"$1"
    middle=$(((left + right) / 2))
    [ "$kind" = poem ] && [ $((middle - x - w / 2)) -le 4 ] && [ $((x + w / 2 - middle)) -le 4 ] ||
        game_fail "in the window, the poem reads $GAME_SEEN (window at $1)"
}
[ "$kind" = board ] && [ "$level" = 0 ] && [ "$pc" != "-" ] || game_fail "no first board in the window: $GAME_SEEN"
no_outline_in "$window"
win_key F11
wait_size 1600 1200
full=$AT
win_settle 10 board_in "$full"
no_outline_in "$full"
# The keys walk the full-screen board: one step along the way to a word.
key=$(case ${keys:0:1} in U) echo Up ;; D) echo Down ;; L) echo Left ;; R) echo Right ;; esac)
win_key "$key"
win_settle 10 walked_in "$full"
win_key F11
wait_size 1024 768
window=$AT
win_settle 10 stands_in "$window"
no_outline_in "$window"

# A poem: walked to in the window, switched to full screen and back.
game_reveal_poem || game_fail "no poem came up"
win_key F11
wait_size 1600 1200
full=$AT
win_settle 10 poem_full "$full"
win_key alt+Return
wait_size 1024 768
window=$AT
win_settle 10 poem_in_window "$window"

# Dragged smaller than 320 x 240, the window stops there.
xdotool windowsize "$GAME_WINDOW" 100 100
wait_size 320 240

win_key Escape
win_wait_colour '#FFFFFF' '' 10 || win_fail "no title menu after Escape"
win_key Down Return
win_expect_exit 0
echo "ok: --window opens 1024 x 768; F11 and Alt+Enter switch in the menu, on a board and on a poem"
