#!/usr/bin/env bash
# The window's close box at every moment: during the splash and in the title
# menu it ends the program with status 0; on a board, during a step and on a
# poem screen it ends the game and the title menu comes back. No box, nothing
# on stderr from the game. Also stray input across the end of a game: the
# exit button's press dragged onto Quit or Play and let go chooses nothing.
#
# The splash case has a game of its own, which it ends. The others share one
# game, which the last of them (menu) ends; after a failed case the next one
# gets a fresh game. Each case passes or fails on its own: bash
# test_bad_close.sh [CASE...], or WIN_CASES="CASE..." ctest -R window_bad_close.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/game_lib.sh"
source "$(dirname "$0")/bad_data/bad_lib.sh"
[ $# -eq 0 ] || WIN_CASES="$*"

close_now() { win_send_close "$GAME_WINDOW"; }

no_complaint() {
    ! bad_stderr_since_mark | grep -q '^plumrae:' ||
        win_fail "$1: the game complained: $(bad_stderr_since_mark)"
}

# Bounded well above the splash's few seconds: a sanitized build on a busy
# machine draws it slowly.
in_splash() {
    win_start_game "$BAD_BIN"
    win_wait_window || win_fail "splash: no game window"
    win_wait_splash || win_fail "splash: the mark never showed"
    close_now
    win_expect_exit 0 90
    no_complaint splash
}

bad_play_runs_until() {
    bad_press_play
    game_park
    game_wait_for "$1" 60 || win_fail "no $1 after Play"
}

# From the menu: Play, then close when the game is where the case wants it.
on_board() {
    bad_play_runs_until board
    close_now
}

# A click on the free cell farthest from the character, a walk of many
# steps; the close is sent once the walk is seen under way (the character
# between two cells, or on another cell than the one it stood on), so it
# comes while the character still walks.
during_step() {
    bad_play_runs_until board
    local kind c0=- r0 cells tc tr c r x y end=$((SECONDS + 10))
    while [ "$c0" = - ]; do
        [ $SECONDS -lt $end ] || win_fail "step: the character was never seen standing on a cell"
        GAME_LOOK_EXTRA=(--cells)
        game_look
        GAME_LOOK_EXTRA=()
        read -r kind _ _ c0 r0 _ _ _ cells <<<"$GAME_SEEN"
        [ "$kind" = board ] || c0=-
    done
    # The signature is column by column, six cells a column, "." a free cell.
    read -r tc tr < <(awk -v s="$cells" -v c0="$c0" -v r0="$r0" 'BEGIN {
        far = -1
        for (i = 0; i < length(s); i++) {
            if (substr(s, i + 1, 1) != ".") continue
            c = int(i / 6); r = i % 6
            d = (c > c0 ? c - c0 : c0 - c) + (r > r0 ? r - r0 : r0 - r)
            if (d > far) { far = d; fc = c; fr = r }
        }
        print fc, fr
    }')
    read -r x y < <("$GAME_DRIVER" --cell "$tc" "$tr" --area 0 0 "$WIN_SCREEN_WIDTH" "$WIN_SCREEN_HEIGHT")
    win_click "$x" "$y"
    game_park
    end=$((SECONDS + 10))
    while :; do
        game_look
        read -r kind _ _ c r _ <<<"$GAME_SEEN"
        [ "$kind" = board ] && { [ "$c" = - ] || [ "$c $r" != "$c0 $r0" ]; } && break
        [ $SECONDS -lt $end ] || win_fail "step: the character never set off from $c0 $r0"
    done
    close_now
    echo "  step: from cell $c0 $r0 towards $tc $tr; closed while the screen read: $GAME_SEEN"
}

on_poem() {
    bad_play_runs_until board
    bad_reveal_poem 90 || win_fail "poem: no poem was revealed"
    [ -n "${PLUMRAE_SCREENSHOT_DIR:-}" ] && game_save "$PLUMRAE_SCREENSHOT_DIR/close_on_poem.png"
    close_now
}

in_menu() { close_now; }

# The top row of the white (selected) item, or -1 when there is none.
selected_top() {
    local shot="$WIN_TMP/selected.png" y w
    win_screenshot "$shot" 2>/dev/null || {
        echo -1
        return
    }
    read -r _ y w _ < <(win_colour_box "$shot" '#FFFFFF')
    if [ "$w" -gt 0 ]; then echo "$y"; else echo -1; fi
}

# Waits until the selected item's top row TEST (-gt, -eq) Y, while the game
# runs, for at most ten seconds; fails with MESSAGE.
wait_selected() {
    local test=$1 y=$2 message=$3 end=$((SECONDS + 10)) top
    while [ $SECONDS -lt $end ]; do
        win_game_running || win_fail "$message: the program ended"
        top=$(selected_top)
        [ "$top" -ge 0 ] && [ "$top" "$test" "$y" ] && return 0
        sleep 0.1
    done
    win_fail "$message"
}

# The game's exit button pressed, the press dragged onto a menu item and let
# go there: the press belongs to the game, which it ended, so the release
# chooses nothing. The menu learns on entry that the button is down. The X
# server keeps the order of the pointer's moves, the press and the release,
# and the game reads them in that order: no pause between them is needed.
exit_drag_onto() {
    local item=$1 x y w h play_top shot="$WIN_TMP/menu_items.png"
    bad_play_runs_until board
    read -r x y < <(game_px 35 445)
    win_move "$x" "$y"
    win_press
    bad_wait_menu || win_fail "drag onto $item: the press on the exit button did not end the game"
    win_screenshot "$shot"
    read -r _ play_top _ _ < <(win_colour_box "$shot" '#FFFFFF') # the selected "> Play <"
    if [ "$item" = Quit ]; then
        read -r x y w h < <(WIN_FUZZ=3% win_colour_box "$shot" '#808080') # the half-white Quit
    else
        read -r x y w h < <(win_colour_box "$shot" '#FFFFFF')
    fi
    [ "$w" -gt 0 ] || win_fail "drag onto $item: no $item item on the menu"
    # An item's hit box is as high as its text but starts some pixels above
    # the ink: the top of the ink lies inside it.
    win_move $((x + w / 2)) $((y + 2))
    win_release
    # Down is read by the tick that reads the release, or a later one: once
    # the selection has moved to Quit, the release has been acted on, and it
    # neither ended the program nor left the menu.
    win_key Down
    wait_selected -gt "$play_top" "drag onto $item: the release started something (the menu did not answer Down)"
    # Left as found: Play selected.
    win_key Up
    wait_selected -eq "$play_top" "drag onto $item: Up did not select Play again"
}
exit_drag_onto_quit() { exit_drag_onto Quit; }
exit_drag_onto_play() { exit_drag_onto Play; }

# case      | action              | what comes after
CASES="
board       | on_board            | menu
step        | during_step         | menu
poem        | on_poem             | menu
exit_quit   | exit_drag_onto_quit | menu
exit_play   | exit_drag_onto_play | menu
menu        | in_menu             | exit 0
"

# One case of the shared game.
shared_case() {
    bad_need_menu "$ROW_NAME"
    win_wait_window 5 || win_fail "$ROW_NAME: no game window"
    bad_stderr_mark
    $ROW_ACTION
    case $ROW_AFTER in
    menu)
        win_pointer_into 5 5
        bad_wait_menu || win_fail "$ROW_NAME: the title menu did not come back after the close request"
        ;;
    "exit 0")
        # The status is read by win_case; the stderr only once the game ended.
        local end=$((SECONDS + 90))
        while win_game_running && [ $SECONDS -lt $end ]; do sleep 0.1; done
        ;;
    esac
    no_complaint "$ROW_NAME"
}

bad_make_dir close
bad_start_x
win_case splash in_splash

rows=()
while IFS='|' read -r name action after; do
    name=$(echo $name)
    [ -n "$name" ] && rows+=("$name|$(echo $action)|$(echo $after)")
done <<<"$CASES"
if bad_any_wanted $(printf '%s\n' "${rows[@]}" | cut -d'|' -f1); then
    bad_share_launch --fixed-time 1700000000
    for row in "${rows[@]}"; do
        IFS='|' read -r ROW_NAME ROW_ACTION ROW_AFTER <<<"$row"
        if [ "$ROW_AFTER" = "exit 0" ]; then
            win_case "$ROW_NAME" shared_case --ends 0
        else
            win_case "$ROW_NAME" shared_case
        fi
    done
    bad_end_shared
fi
