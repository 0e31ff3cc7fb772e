#!/usr/bin/env bash
# The window opens at 800 x 600 and is made 1024 x 768 during the splash,
# which reads no events: the title menu starts centred on the new size. A
# game begun in that 1024 x 768 window follows the window's size: resized
# wider, then to a portrait shape, the same board is read at each size by the
# game's own refitted layout (its columns kept, centred between black strips),
# a click on the cell the driver names still walks the character there and
# picks a word up, and a poem shown across a resize keeps its card centred in
# the window; and a new game begun in the wide window has the wide board. No
# window manager: the window is resized as a program would.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/game_lib.sh"

GAME_LOOK_EXTRA=(--cells)

win_start_x 1600x1200x24
win_start_game --fixed-time 1700000000 --arg --window=800x600
win_wait_window || win_fail "no game window"
win_pointer_into 100 100
win_wait_splash || win_fail "no splash"
xdotool windowsize "$GAME_WINDOW" 1024 768
win_wait_colour '#FFFFFF' || win_fail "the title menu never came up"
menu_centred_on_1024() {
    win_screenshot "$WIN_TMP/menu.png"
    read -r bx _ bw _ < <(win_colour_box "$WIN_TMP/menu.png" '#FFFFFF')
    [ $((bx + bw / 2 - 512)) -le 5 ] && [ $((512 - bx - bw / 2)) -le 5 ] ||
        win_fail "resized during the splash, the menu's item is at $bx, $bw wide: not centred on 1024"
}
win_settle 10 menu_centred_on_1024
game_use_area 0 0 1024 768
game_start_play || game_fail "Play did not show a board"

# Resizes the window and waits for its new size.
resize_to() {
    xdotool windowsize "$GAME_WINDOW" "$1" "$2"
    local x y w h end=$((SECONDS + 10))
    while [ $SECONDS -lt $end ]; do
        read -r x y w h < <(win_window_geometry)
        [ "$w $h" = "$1 $2" ] && break
        sleep 0.1
    done
    [ "$w $h" = "$1 $2" ] || win_fail "the window did not become $1 x $2"
    game_use_area "$x" "$y" "$w" "$h" 1024 768
}

# The board's letters without the character, who may be mid-step.
scenery_and_words() { tr 'p' '.' <<<"$1"; }

# Reads the board until it shows the cells given, the character standing.
wait_for_cells() {
    local want=$1 end=$((SECONDS + 10)) kind pc cells
    while [ $SECONDS -lt $end ]; do
        game_look
        read -r kind _ _ pc _ _ _ _ cells <<<"$GAME_SEEN"
        if [ "$kind" = board ] && [ "$pc" != "-" ] &&
            [ "$(scenery_and_words "$cells")" = "$(scenery_and_words "$want")" ]; then
            return 0
        fi
        sleep 0.2
    done
    game_fail "at $w x $h the board reads $GAME_SEEN, not $want"
}

# Clicks the cells the driver names until a word is picked up.
pick_up_a_word() {
    local kind level words pc pr x y steps now end=$((SECONDS + 60))
    game_look
    read -r kind level words _ <<<"$GAME_SEEN"
    while [ $SECONDS -lt $end ]; do
        game_look
        read -r kind _ now pc pr x y steps _ <<<"$GAME_SEEN"
        [ "$kind" = board ] || game_fail "the screen changed to: $GAME_SEEN"
        [ "$now" -lt "$words" ] && return 0
        [ "$x" != walled ] || game_fail "the board walls a word in: $GAME_SEEN"
        if [ "$x" = "-" ]; then
            sleep 0.2
            continue
        fi
        game_walk_by_click "$x" "$y" "$steps"
    done
    game_fail "no word picked up by clicking at $w x $h"
}

game_look
read -r _ _ _ _ _ _ _ _ board <<<"$GAME_SEEN"
[ "${board//[!.swp]/}" = "$board" ] && [ ${#board} -eq 54 ] || game_fail "board 0 reads $GAME_SEEN"

for size in "1500 700" "700 1100"; do
    read -r w h <<<"$size"
    resize_to "$w" "$h"
    wait_for_cells "$board"
    # Nothing drawn in the strips either side of the canvas (the petals
    # falling beside the board among them).
    read -r left top < <(game_px 0 0)
    read -r right bottom < <(game_px 640 480)
    if [ "$w" -gt "$h" ]; then
        strips=("$((left - 2))x$h+0+0" "$((w - right - 2))x$h+$((right + 2))+0")
    else
        strips=("${w}x$((top - 2))+0+0" "${w}x$((h - bottom - 2))+0+$((bottom + 2))")
    fi
    for strip in "${strips[@]}"; do
        [ "$(game_lit "$strip")" -eq 0 ] || game_fail "something is drawn in the strip $strip at $w x $h"
    done
    pick_up_a_word
    game_look
    read -r _ _ _ _ _ _ _ _ board <<<"$GAME_SEEN"
done

# A poem across a resize: its card stays centred in the window.
game_reveal_poem || game_fail "no poem came up"
resize_to 1200 900
end=$((SECONDS + 10))
while [ $SECONDS -lt $end ]; do
    game_look
    read -r kind left right _ <<<"$GAME_SEEN"
    middle=$(((left + right) / 2))
    [ "$kind" = poem ] && [ "$left" != "-" ] && [ $((middle - 600)) -le 5 ] &&
        [ $((600 - middle)) -le 5 ] && break
    sleep 0.2
done
[ "$kind" = poem ] && [ $((middle - 600)) -le 5 ] && [ $((600 - middle)) -le 5 ] ||
    game_fail "after the resize the poem reads $GAME_SEEN, its card not centred at 600"
win_key Return
game_wait_while poem 10 || game_fail "Enter did not put the poem away"

win_key Escape
win_wait_colour '#FFFFFF' '' 10 || win_fail "no title menu after Escape"

# A new game begun in a wide window gets the wide board: 15 columns at 1500 x 700.
resize_to 1500 700
game_use_area 0 0 1500 700
# With no window manager the keys go to the window under the pointer.
win_pointer_into 100 100
sleep 0.3
game_start_play || game_fail "Play did not show a board in the wide window"
read -r _ _ _ _ _ _ _ _ cells <<<"$GAME_SEEN"
[ ${#cells} -eq $((15 * 6)) ] || game_fail "the new game's board reads $GAME_SEEN, not 15 columns"
win_key Escape
win_wait_colour '#FFFFFF' '' 10 || win_fail "no title menu after Escape"
win_key Down Return
win_expect_exit 0
echo "ok: the board kept and clicks mapped at 1500 x 700 and 700 x 1100; a poem centred across a resize; a new game 15 columns wide at 1500 x 700"
