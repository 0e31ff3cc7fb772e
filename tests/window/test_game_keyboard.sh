#!/usr/bin/env bash
# A whole game from the keyboard alone, on a 4:3 screen with the seed clock
# fixed: Enter chooses Play; the arrow keys on boards 0 and 2 and W, A, S, D on
# boards 1 and 3 walk to every word tile, a tap a cell along the shortest way
# the board shows, and a run of three cells or more by holding the key; Enter
# or Space puts each poem away; after the fourth board the title menu comes
# back, and Down and Enter quit with status 0. The test never moves the
# pointer nor clicks: it stays where the X server put it, in the middle of the
# screen, and the game's outline of the cell under it is all it does.
#
# The game lays a board out again until every word tile can be reached, so a
# board read as walling one in fails the test, as in the playthrough by clicks.
#
# First, on board 0, a key held a fifth of a second, as a player taps, walks
# one cell: it is let go before the key-repeat delay, 250 ms from the press,
# though after the step it began has ended.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/game_lib.sh"

TAP_SECONDS=0.2
tap_checked=""

# A direction from (column, row) with two free cells in a row before it, of
# the board read column by column, six cells a column; prints "key dc dr".
two_free_cells() {
    local c=$1 r=$2 cells=$3 columns=$((${#3} / 6)) row dc dr n1 n2
    for row in "Right 1 0" "Left -1 0" "Down 0 1" "Up 0 -1"; do
        read -r key dc dr <<<"$row"
        n1=$(((c + dc) * 6 + r + dr))
        n2=$(((c + 2 * dc) * 6 + r + 2 * dr))
        [ $((c + 2 * dc)) -ge 0 ] && [ $((c + 2 * dc)) -lt "$columns" ] &&
            [ $((r + 2 * dr)) -ge 0 ] && [ $((r + 2 * dr)) -lt 6 ] || continue
        [ "${cells:$n1:1}" = . ] && [ "${cells:$n2:1}" = . ] && echo "$key $dc $dr" && return 0
    done
    return 1
}

# The hook of game_play_through on every look at a board: the tap, once.
game_on_board() {
    [ -z "$tap_checked" ] || return 0
    local extra=("${GAME_LOOK_EXTRA[@]}") kind pc pr cells key dc dr npc npr
    GAME_LOOK_EXTRA=(--cells)
    game_look
    read -r kind _ _ pc pr _ _ _ cells <<<"$GAME_SEEN"
    if [ "$kind" != board ] || [ "$pc" = "-" ]; then
        GAME_LOOK_EXTRA=("${extra[@]}")
        return 1 # mid-step or under petals: look again
    fi
    read -r key dc dr < <(two_free_cells "$pc" "$pr" "$cells") ||
        game_fail "no two free cells in a row beside the character: $GAME_SEEN"
    # One xdotool run, so that no process start lengthens the tap.
    xdotool keydown "$key" sleep "$TAP_SECONDS" keyup "$key"
    sleep 0.7
    game_look
    read -r kind _ _ npc npr _ <<<"$GAME_SEEN"
    GAME_LOOK_EXTRA=("${extra[@]}")
    [ "$npc $npr" = "$((pc + dc)) $((pr + dr))" ] ||
        game_fail "$key held ${TAP_SECONDS} s walked from $pc, $pr to $npc, $npr, not one cell"
    echo "ok: $key held ${TAP_SECONDS} s walked one cell, from $pc, $pr to $npc, $npr"
    tap_checked=yes
    return 1
}

win_start_x 1024x768x24
win_start_game --fixed-time 1700000000
win_wait_window || win_fail "no game window"
win_wait_colour '#FFFFFF' || win_fail "the title menu never came up"

win_key Return
game_wait_for board 30 || game_fail "Enter on Play did not show a board"
game_play_through keys $((SECONDS + 540))
[ "$GAME_LEVELS" = " 0 1 2 3" ] || game_fail "boards seen:$GAME_LEVELS"
[ "$GAME_POEMS" -eq 10 ] || game_fail "$GAME_POEMS poems shown, expected 10"

win_wait_colour '#FFFFFF' || game_fail "no title menu after the last board"
win_key Down Return
win_expect_exit 0
echo "ok: four boards and ten poems from the keyboard alone, back to the menu, quit"
