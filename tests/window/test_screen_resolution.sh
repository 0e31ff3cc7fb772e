#!/usr/bin/env bash
# A change of the screen's resolution, as docking a laptop makes: inside a
# 1600 x 1200 Xvfb, a resizable Xephyr of 1280 x 1024 with openbox, and the
# game full screen in it. `xrandr -s` to 1024 x 768 and back to 1600 x 1200,
# in the title menu and in a game: the full-screen window takes the screen's
# new size, the menu is centred and whole, and the game shows the same board
# by its refitted layout. Then, full screen from the start, F11 gives a
# 1024 x 768 window with the menu centred in it, and F11 full screen again.
# Each state is waited for, ten seconds at most: how soon the refit comes is
# a figure of tools/measure-refit.sh, not a test's.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/game_lib.sh"

GAME_LOOK_EXTRA=(--cells)

win_start_x 1600x1200x24
# The nested X server, on a display number of its own as win_start_x picks.
fifo="$WIN_TMP/xephyr-displayfd"
mkfifo "$fifo"
Xephyr -displayfd 3 -screen 1280x1024 -resizeable -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 &
WIN_PIDS+=($!)
number=""
read -r -t 20 number <"$fifo" || win_fail "Xephyr did not start"
export DISPLAY=":$number"
WIN_SCREEN_WIDTH=1280
WIN_SCREEN_HEIGHT=1024
win_start_wm
win_start_game --fixed-time 1700000000
win_wait_window || win_fail "no game window"
win_pointer_into 100 100

# Sets the screen's size and records it as the test's.
set_screen() {
    xrandr -s "$1x$2" || win_fail "xrandr -s $1x$2 failed"
    WIN_SCREEN_WIDTH=$1
    WIN_SCREEN_HEIGHT=$2
}

# The window covers the screen.
covers_screen() {
    local x y w h
    read -r x y w h < <(win_window_geometry)
    [ "$x $y $w $h" = "0 0 $WIN_SCREEN_WIDTH $WIN_SCREEN_HEIGHT" ] ||
        win_fail "the full-screen window is $w x $h at $x, $y on a $WIN_SCREEN_WIDTH x $WIN_SCREEN_HEIGHT screen"
}

# The menu is centred on the screen (to three menu units: the items are
# centred on their measured boxes) and whole: the grey Quit inside it.
menu_whole() {
    local shot="$WIN_TMP/menu.png" bx by bw bh
    win_screenshot "$shot"
    read -r bx by bw bh < <(win_colour_box "$shot" '#FFFFFF')
    [ "$bw" -gt 0 ] || win_fail "no menu item on the $WIN_SCREEN_WIDTH x $WIN_SCREEN_HEIGHT screen"
    local middle=$((bx + bw / 2)) want=$((WIN_SCREEN_WIDTH / 2)) near=$((3 * WIN_SCREEN_HEIGHT / 480 + 1))
    [ $((middle - want)) -le $near ] && [ $((want - middle)) -le $near ] ||
        win_fail "at $WIN_SCREEN_WIDTH x $WIN_SCREEN_HEIGHT the menu's item is centred at $middle, not $want"
    read -r bx by bw bh < <(WIN_FUZZ=5% win_colour_box "$shot" '#808080')
    [ "$bw" -gt 0 ] && [ $((bx + bw)) -le "$WIN_SCREEN_WIDTH" ] &&
        [ $((by + bh)) -le "$WIN_SCREEN_HEIGHT" ] ||
        win_fail "at $WIN_SCREEN_WIDTH x $WIN_SCREEN_HEIGHT Quit is not whole on the screen ($bx $by $bw $bh)"
}

# After the splash, full screen without the frame and its white title, white
# is the menu's.
win_wait_splash || win_fail "no splash"
win_wait_colour '#FFFFFF' || win_fail "the title menu never came up"
win_settle 10 menu_whole

menu_refitted() {
    covers_screen
    menu_whole
}

for size in "1024 768" "1600 1200"; do
    set_screen $size
    win_settle 10 menu_refitted
done

# A game begun on 1600 x 1200 keeps its board through the changes.
game_start_play || game_fail "Play did not show a board"
read -r kind _ _ _ _ _ _ _ board <<<"$GAME_SEEN"
[ ${#board} -eq 54 ] || game_fail "the first board reads $GAME_SEEN"
board_refitted() {
    covers_screen
    game_use_area 0 0 "$WIN_SCREEN_WIDTH" "$WIN_SCREEN_HEIGHT" 1600 1200
    game_look
    read -r kind _ _ _ _ _ _ _ cells <<<"$GAME_SEEN"
    [ "$kind" = board ] && [ "${cells//p/.}" = "${board//p/.}" ] ||
        game_fail "after xrandr -s ${WIN_SCREEN_WIDTH}x$WIN_SCREEN_HEIGHT the board reads $GAME_SEEN, not $board"
}
for size in "1024 768" "720 400" "1600 1200"; do
    set_screen $size
    win_settle 10 board_refitted
done

# Full screen from the start: F11 gives the 1024 x 768 window, and back.
win_key Escape
win_wait_colour '#FFFFFF' '' 10 || win_fail "no title menu after Escape"
win_key F11
end=$((SECONDS + 10))
while [ $SECONDS -lt $end ]; do
    read -r x y w h < <(win_window_geometry)
    [ "$w $h" = "1024 768" ] && break
    sleep 0.1
done
[ "$w $h" = "1024 768" ] || win_fail "F11 gave a window of $w x $h, not 1024 x 768"
menu_in_window() {
    win_screenshot "$WIN_TMP/window.png"
    convert "$WIN_TMP/window.png" -crop "${w}x$h+$x+$y" +repage "$WIN_TMP/menu-window.png"
    read -r bx _ bw _ < <(win_colour_box "$WIN_TMP/menu-window.png" '#FFFFFF')
    [ "$bw" -gt 0 ] && [ $((bx + bw / 2 - 512)) -le 7 ] && [ $((512 - bx - bw / 2)) -le 7 ] ||
        win_fail "in the window the menu's item is at $bx, $bw wide: not centred"
}
win_settle 10 menu_in_window
win_key F11
win_settle 10 menu_refitted

win_key Down Return
win_expect_exit 0
echo "ok: xrandr -s in the menu and in a game refits; F11 from full screen gives the window"
