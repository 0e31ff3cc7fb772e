#!/usr/bin/env bash
# The window's close box at every moment: during the splash and in the title
# menu it ends the program with status 0; on a board, during a step and on a
# poem screen it ends the game and the title menu comes back. No box, nothing
# on stderr from the game. Also stray input across the end of a game: the
# exit button's press dragged onto Quit or Play and let go chooses nothing.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/game_lib.sh"
source "$(dirname "$0")/bad_data/bad_lib.sh"

close_now() { win_send_close "$GAME_WINDOW"; }

in_splash() {
    win_start_game "$BAD_BIN"
    win_wait_window || win_fail "splash: no game window"
    win_wait_splash || win_fail "splash: the mark never showed"
    close_now
}

# From the menu: Play, then close when the game is where the case wants it.
on_board() {
    bad_play_runs_until board
    close_now
}

during_step() {
    bad_play_runs_until board
    local kind a b c d e f g x y
    read -r kind a b c d e f g <<<"$GAME_SEEN"
    if [ "$e" != "-" ] && [ "$g" -ge 2 ]; then
        x=$e y=$f
    else
        # The far corner of the board: the character starts in the other one.
        read -r x y < <(game_px 600 350)
    fi
    win_click "$x" "$y"
    sleep 0.1
    game_look
    close_now
    echo "  during_step: closed while the screen read: $GAME_SEEN"
}

on_poem() {
    bad_play_runs_until board
    bad_reveal_poem 90 || win_fail "on_poem: no poem was revealed"
    [ -n "${PLUMRAE_SCREENSHOT_DIR:-}" ] && game_save "$PLUMRAE_SCREENSHOT_DIR/close_on_poem.png"
    close_now
}

in_menu() { close_now; }

# The game's exit button pressed, the press dragged onto a menu item and let
# go there: the press belongs to the game, which it ended, so the release
# chooses nothing. The menu learns on entry that the button is down.
exit_drag_onto() {
    local item=$1 x y w h shot="$WIN_TMP/menu_items.png"
    bad_play_runs_until board
    read -r x y < <(game_px 35 445)
    win_move "$x" "$y"
    sleep 0.1
    win_press
    bad_wait_menu || win_fail "drag onto $item: the press on the exit button did not end the game"
    win_screenshot "$shot"
    if [ "$item" = Quit ]; then
        read -r x y w h < <(WIN_FUZZ=3% win_colour_box "$shot" '#808080') # the half-white Quit
    else
        read -r x y w h < <(win_colour_box "$shot" '#FFFFFF') # the selected "> Play <"
    fi
    [ "$w" -gt 0 ] || win_fail "drag onto $item: no $item item on the menu"
    # An item's hit box is as high as its text but starts some pixels above
    # the ink: the top of the ink lies inside it.
    win_move $((x + w / 2)) $((y + 2))
    sleep 0.2
    win_release
    sleep 1
    win_game_running || win_fail "drag onto $item: the release ended the program"
    bad_is_menu || win_fail "drag onto $item: the release started something"
}
exit_drag_onto_quit() { exit_drag_onto Quit; }
exit_drag_onto_play() { exit_drag_onto Play; }

bad_play_runs_until() {
    bad_press_play
    game_park
    game_wait_for "$1" 60 || win_fail "no $1 after Play"
}

# case      | action      | what comes after
CASES="
splash      | in_splash   | exit 0
board       | on_board    | menu
step        | during_step | menu
poem        | on_poem     | menu
exit_quit   | exit_drag_onto_quit | menu
exit_play   | exit_drag_onto_play | menu
menu        | in_menu     | exit 0
"

bad_make_dir close
win_start_x 640x480x24
while IFS='|' read -r name action after; do
    name=$(echo $name) action=$(echo $action) after=$(echo $after)
    [ -n "$name" ] || continue
    $action
    case $after in
    menu)
        win_pointer_into 5 5
        bad_wait_menu || win_fail "$name: the title menu did not come back after the close request"
        ;;
    "exit 0")
        # Bounded well above the splash's few seconds: a sanitized build on a
        # busy machine draws it slowly.
        win_expect_exit 0 90
        # The next cases start from the menu of a fresh game.
        if [ "$name" = splash ]; then
            : >"$GAME_STDERR"
            win_start_game --fixed-time 1700000000 "$BAD_BIN"
            win_wait_window || win_fail "no game window"
            win_pointer_into 5 5
            bad_wait_menu || win_fail "the title menu never came up"
        fi
        ;;
    esac
    ! grep -q '^plumrae:' "$GAME_STDERR" || win_fail "$name: the game complained: $(cat "$GAME_STDERR")"
    bad_ok "$name: $after"
done <<<"$CASES"
