#!/usr/bin/env bash
# The navy hover box sits on its item's text at 1280 x 800: the box is drawn
# from the row's top, so the text's tallest glyph must start within a few
# pixels below the box's top edge and the text must not run far out below it.
# A font whose glyphs stand well below the top of their line would show the
# box as a band above "Play" and over only the top of "Quit".
source "$(dirname "$0")/lib.sh"

# Pixels at this size (5/3 of a menu unit); more reads as a band.
MOST_GAP=6

win_open_menu 1280x800x24
# The selected row is the white one, the other the half-white one. The pointer
# goes just below the text's top, inside the box wherever the box may end.
read -r x y w h < <(win_colour_box "$WIN_TMP/menu.png" '#FFFFFF')
play_x=$((x + w / 2)) play_y=$((y + 2))
read -r x y w h < <(win_colour_box "$WIN_TMP/menu.png" '#808080')
[ "$w" -gt 0 ] || win_fail "no Quit row found"
quit_x=$((x + w / 2)) quit_y=$((y + 2))

# Hovers an item and compares the navy box with the white text on it.
check_item() {
    local name=$1 px=$2 py=$3 shot="$WIN_TMP/$1.png"
    win_move "$px" "$py"
    win_wait_colour '#000080' "" 5 || win_fail "no hover box on $name"
    sleep 0.2
    win_screenshot "$shot"
    local bx by bw bh tx ty tw th
    read -r bx by bw bh < <(win_colour_box "$shot" '#000080')
    read -r tx ty tw th < <(win_colour_box "$shot" '#FFFFFF')
    [ "$bw" -gt 0 ] && [ "$tw" -gt 0 ] || win_fail "$name: no box or no text"
    local top_gap=$((ty - by)) bottom_over=$(((ty + th) - (by + bh)))
    echo "$name: box $bx $by ${bw}x$bh, text $tx $ty ${tw}x$th, top gap $top_gap"
    [ "$top_gap" -ge 0 ] || win_fail "$name: the text starts $((-top_gap)) pixels above its box"
    [ "$top_gap" -le $MOST_GAP ] || win_fail "$name: a band of $top_gap pixels above the text"
    [ "$bottom_over" -le $MOST_GAP ] ||
        win_fail "$name: the text runs $bottom_over pixels out below its box"
    # The box starts at the text's pen position and its ink a glyph's side
    # bearing to the right, so the text may run that far past the box's end.
    [ "$tx" -ge "$bx" ] && [ $((tx + tw - bx - bw)) -le $((2 * MOST_GAP)) ] ||
        win_fail "$name: the text runs from $tx to $((tx + tw)), its box from $bx to $((bx + bw))"
}

check_item play "$play_x" "$play_y"
check_item quit "$quit_x" "$quit_y"
win_key Escape
win_expect_exit 0
echo "ok: the hover box sits on its text"
