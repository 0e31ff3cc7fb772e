#!/usr/bin/env bash
# The splash shows the red mark on black, then the title menu shows the red
# title and the white selected item; Escape then ends the program with 0.
# The two screenshots are kept in the build tree (window-shots/) to look at.
source "$(dirname "$0")/lib.sh"

win_start_x 1024x768x24
win_start_game
win_wait_window || win_fail "no game window"
win_pointer_into

# The left part of the screen holds the blossom during the splash and nothing
# in the menu, so red there means the splash is up.
WIN_FUZZ=30% win_wait_colour '#FF0000' 260x300+60+280 || win_fail "the splash never showed red"
win_last_frame "$WIN_TMP/splash.png"
win_wait_colour '#FFFFFF' || win_fail "the title menu never came up"
sleep 0.3
win_screenshot "$WIN_TMP/menu.png"
win_key Escape
win_expect_exit 0

shots="$PLUMRAE_BUILD_DIR/window-shots"
mkdir -p "$shots" && cp "$WIN_TMP/splash.png" "$WIN_TMP/menu.png" "$shots/"

# Splash: both glyphs red, no white anywhere, and the mark centred: the red's
# bounding box is as far from the left edge as from the right, and from top as bottom.
[ "$(win_count_colour "$WIN_TMP/splash.png" '#FFFFFF')" -eq 0 ] || win_fail "white on the splash"
read -r x y w h < <(WIN_FUZZ=60% win_colour_box "$WIN_TMP/splash.png" '#FF0000')
[ "$w" -gt 600 ] || win_fail "the mark is only $w pixels wide"
left=$x right=$((1024 - x - w)) top=$y bottom=$((768 - y - h))
[ $((left - right)) -le 60 ] && [ $((right - left)) -le 60 ] || win_fail "mark not centred: left $left, right $right"
[ $((top - bottom)) -le 60 ] && [ $((bottom - top)) -le 60 ] || win_fail "mark not centred: top $top, bottom $bottom"

# Menu: the red title centred near the top, the white selected item below it.
read -r x y w h < <(win_colour_box "$WIN_TMP/menu.png" '#FF0000')
[ "$w" -gt 150 ] || win_fail "no red title in the menu"
centre=$((x + w / 2))
[ "$centre" -gt 492 ] && [ "$centre" -lt 532 ] || win_fail "title centred at x=$centre"
# Top of the first line at y = 80 menu units, 128 pixels at this size.
[ "$y" -ge 128 ] && [ $((y + h)) -le 320 ] || win_fail "title at y=$y..$((y + h))"
read -r x y w h < <(win_colour_box "$WIN_TMP/menu.png" '#FFFFFF')
[ "$y" -ge 470 ] && [ "$w" -gt 0 ] || win_fail "selected item at y=$y"
echo "ok: splash then menu"
