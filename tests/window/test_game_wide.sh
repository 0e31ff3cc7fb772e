#!/usr/bin/env bash
# On a 16:9 screen the board is 13 columns wide, from x = 7 to 839 in virtual
# units, with nothing drawn beside it; a click still lands on the cell under
# the pointer, so the character walks to a word tile and picks it up; and no
# seam shows between rows at the fractional scale of 2.25 pixels a unit. With
# PLUMRAE_SCREENSHOT_DIR set, the board is saved there.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/game_lib.sh"

win_start_x 1920x1080x24
win_start_game --fixed-time 1700000000
win_wait_window || win_fail "no game window"
win_pointer_into 100 100
win_wait_colour '#FFFFFF' || win_fail "the title menu never came up"
game_start_play || win_fail "Play did not show a board"
[ -n "${PLUMRAE_SCREENSHOT_DIR:-}" ] && game_save "$PLUMRAE_SCREENSHOT_DIR/board-16x9.png"

# The board's edges at 2.25 pixels a unit: 15.75 and 1887.75. Petals are
# clipped to the board, so the strips beside it stay black.
read -r _ top < <(game_px 0 14)
read -r _ bottom < <(game_px 0 398)
height=$((bottom - top))
for edge in "12 outside" "19 inside" "1884 inside" "1891 outside"; do
    read -r x where <<<"$edge"
    lit=$(game_lit "1x$height+$x+$top")
    if [ "$where" = outside ]; then
        [ "$lit" -eq 0 ] || game_fail "something is drawn at x = $x, beside the board"
    else
        [ "$lit" -gt $((height * 9 / 10)) ] || game_fail "the board does not reach x = $x"
    fi
done

# Every edge between two rows falls on a pixel's centre at this scale; the
# pixel row there must continue the cell above it, not show a line of the
# sheet's next row across the board.
for row in 1 2 3 4 5; do
    read -r _ edge < <(game_px 0 $((14 + 64 * row)))
    convert "xwd:$GAME_SHOT" -crop "1860x1+20+$((edge - 1))" +repage "$WIN_TMP/above.png"
    convert "xwd:$GAME_SHOT" -crop "1860x1+20+$edge" +repage "$WIN_TMP/edge.png"
    differ=$(compare -metric AE "$WIN_TMP/above.png" "$WIN_TMP/edge.png" null: 2>&1)
    [ "$differ" -lt 700 ] || game_fail "a line across the board at pixel row $edge ($differ pixels differ)"
done

read -r _ level words _ _ x y steps <<<"$GAME_SEEN"
[ "$level" -eq 0 ] && [ "$words" -eq 3 ] || win_fail "board 0 reads as: $GAME_SEEN"
[ "$x" != "-" ] || win_fail "no way to a word tile: $GAME_SEEN"
win_click "$x" "$y"
game_park
end=$((SECONDS + 20))
while [ $SECONDS -lt $end ]; do
    sleep 0.5
    game_look
    read -r kind _ now _ <<<"$GAME_SEEN"
    [ "$kind" = board ] && [ "$now" -lt "$words" ] && break
    [ "$kind" = board ] || win_fail "the screen changed to: $GAME_SEEN"
done
[ "$now" -lt "$words" ] || win_fail "the click at $x, $y picked up nothing ($steps steps away)"

win_key Escape
game_wait_for other 15 || win_fail "Escape did not leave the game"
win_wait_colour '#FFFFFF' '' 10 || win_fail "no title menu after the game"
win_key Down Return
win_expect_exit 0
echo "ok: 13 columns on 16:9, a word picked up"
