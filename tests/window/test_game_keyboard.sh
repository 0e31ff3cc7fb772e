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
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/game_lib.sh"

TICK=0.0167 # seconds; a step is 11 ticks
GAME_LOOK_EXTRA=(--keys)

win_start_x 1024x768x24
win_start_game --fixed-time 1700000000
win_wait_window || win_fail "no game window"
win_wait_colour '#FFFFFF' || win_fail "the title menu never came up"

# The key of a direction letter: arrows on even boards, W A S D on odd ones.
key_for() {
    local letter=$1 level=$2
    if [ $((level % 2)) -eq 0 ]; then
        case $letter in U) echo Up ;; D) echo Down ;; L) echo Left ;; R) echo Right ;; esac
    else
        case $letter in U) echo w ;; D) echo s ;; L) echo a ;; R) echo d ;; esac
    fi
}

# Walks a way of direction letters: a run of three or more held down until
# the last of its steps is under way (the step under way always finishes),
# any other cell a tap, sent once the step before it has ended.
walk() {
    local way=$1 level=$2 run letter
    while [ -n "$way" ]; do
        letter=${way:0:1}
        run=${way%%[!$letter]*}
        key=$(key_for "$letter" "$level")
        if [ ${#run} -ge 3 ]; then
            xdotool keydown "$key"
            sleep "$(awk -v n=${#run} -v t=$TICK 'BEGIN { print ((n - 1) * 11 + 4) * t }')"
            xdotool keyup "$key"
            sleep "$(awk -v t=$TICK 'BEGIN { print 11 * t + 0.1 }')"
        else
            run=$letter
            xdotool key "$key"
            sleep "$(awk -v t=$TICK 'BEGIN { print 11 * t + 0.06 }')"
        fi
        way=${way:${#run}}
    done
}

# Plays one game to its end, after the last board.
play_game() {
    win_key Return
    game_wait_for board 30 || game_fail "Enter on Play did not show a board"
    poems=0
    levels=""
    local last_level=-1 stuck=0 still=0 at="" fresh=yes kind a b c d e f g h level words
    while [ $SECONDS -lt $deadline ]; do
        [ -n "$fresh" ] || game_look
        fresh=""
        read -r kind a b c d e f g h <<<"$GAME_SEEN"
        case $kind in
        board)
            level=$a words=$b
            if [ "$level" != "$last_level" ]; then
                [ "$level" -eq $((last_level + 1)) ] ||
                    game_fail "board $level came after board $last_level"
                [ "$words" -eq $((3 * (level + 1))) ] ||
                    game_fail "board $level shows $words word tiles, expected $((3 * (level + 1)))"
                levels="$levels $level"
                last_level=$level
            fi
            [ "$e" != walled ] ||
                game_fail "board $level read as walling a word tile in, which the game never lays out: $GAME_SEEN"
            if [ "$e" = "-" ] || [ "$h" = "-" ]; then
                # Mid-step, or the character hidden under petals: look again.
                stuck=$((stuck + 1))
                [ $stuck -lt 40 ] || game_fail "the character is not found: $GAME_SEEN"
                sleep 0.2
                continue
            fi
            stuck=0
            # Where the keys left the character last time: the same cell and
            # the same tiles again and again means the keys walk nothing.
            if [ "$at" = "$level $words $c $d" ]; then
                still=$((still + 1))
                [ $still -lt 5 ] || game_fail "the keys $h walked nothing from cell $c, $d"
            else
                still=0
            fi
            at="$level $words $c $d"
            walk "$h" "$level"
            ;;
        poem)
            poems=$((poems + 1))
            # Enter and Space take turns.
            if [ $((poems % 2)) -eq 1 ]; then win_key Return; else win_key space; fi
            game_wait_while poem 10 || game_fail "poem $poems stayed after its key"
            fresh=yes
            ;;
        other)
            return 0
            ;;
        esac
    done
    game_fail "the game did not end in time ($poems poems, boards$levels)"
}

deadline=$((SECONDS + 540))
play_game
[ "$levels" = " 0 1 2 3" ] || game_fail "boards seen:$levels"
[ $poems -eq 10 ] || game_fail "$poems poems shown, expected 10"

win_wait_colour '#FFFFFF' || game_fail "no title menu after the last board"
win_key Down Return
win_expect_exit 0
echo "ok: four boards and ten poems from the keyboard alone, back to the menu, quit"
