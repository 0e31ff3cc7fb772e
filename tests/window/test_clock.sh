#!/usr/bin/env bash
# The game's pace under a wall clock set back or forward while it runs, and
# after the process is stopped and continued. One launch, its cases sharing it
# (each passes or fails on its own and says which; after a failure the next
# case gets a fresh launch), on a 4:3 screen with the seed clock fixed, so
# every game begins on the same board. libfaketime moves the game's wall clock
# alone: the test writes its offset into a file the library reads at every
# reading of the clock; the monotonic clock runs on untouched.
#
#   splash_clock_back    the clock set back an hour as the splash fades in: the
#                        title menu still comes after it
#   menu_clock_back      set back another hour in the menu: Down and Up still
#                        move the selection, and the menu left alone then
#                        takes little CPU (a figure, and under a fifth of a
#                        core: nothing spins)
#   game_clock_back      set back an hour mid-game: Escape brings the menu at
#                        once, and the peak memory stays well under 300 MB
#   game_clock_forward   set forward a day mid-game: the same
#   stopped_walk_resumes a walk along a row of eight cells, the process stopped
#                        (SIGSTOP) for three seconds as it begins and then
#                        continued: stopped again 0.4 s later, the character is
#                        not yet at the walk's end, and it reaches it after
#   key_let_go_while_stopped  a direction key held, the process stopped, the
#                        key let go, the process continued: the character
#                        walks at most a cell past the step it was on
#   quit                 Down and Enter in the menu end the program with status 0
#
# The stop stands for a longer one (a debugger, a suspended terminal): three
# seconds are a hundred and eighty ticks, far more than a walk. The waits on the
# stopped cases are bounds the game can only meet sooner on a faster machine:
# a loaded machine slows the game down and never walks it faster.
#
#   bash test_clock.sh [CASE...]    or WIN_CASES="CASE..." ctest -R window_clock
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/game_lib.sh"
[ $# -eq 0 ] || WIN_CASES="$*"

SEED=1700000000
CLOCK="$WIN_TMP/wall-clock-offset"
GAME_LOOK_EXTRA=(--cells)
# The most ticks a gap may cost in catch-up (platform/ticks.h), a step's
# ticks, and the rows of a board.
CATCH_UP=6
STEP_TICKS=11
BOARD_ROWS=6
# Peak resident memory allowed, in kB, and CPU of an idle menu, in hundredths
# of a second over two seconds (the menu takes about 1% of a core).
MOST_MEMORY=$((300 * 1024))
MOST_IDLE_CPU=40

echo "+0" >"$CLOCK"

# Moves the game's wall clock by SECONDS (negative: back) from where it stands.
clock_step() {
    local offset
    read -r offset <"$CLOCK"
    printf '%+d\n' $((offset + $1)) >"$CLOCK"
}

now() { echo "$EPOCHREALTIME"; }
# Seconds from $1 to $2, to the millisecond.
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", b - a }'; }

peak_memory_kb() { awk '/^VmHWM:/ { print $2 }' "/proc/$GAME_PID/status"; }

# User and system CPU time of the game, in clock ticks (hundredths of a second).
cpu_ticks() { sed 's/.*) //' "/proc/$GAME_PID/stat" | awk '{ print $12 + $13 }'; }

# The program ended, or its peak memory past the bound, fails the case.
check_memory() {
    win_game_running || win_fail "the program ended"
    local peak
    peak=$(peak_memory_kb)
    echo "figure: $1: peak resident memory $((peak / 1024)) MB"
    [ "$peak" -lt $MOST_MEMORY ] || win_fail "$1: peak memory $((peak / 1024)) MB"
}

open_menu() {
    win_start_game --fixed-time $SEED --faketime "$CLOCK"
    win_wait_window || win_fail "no game window"
    win_pointer_into 100 100
}

win_case_restart() {
    if win_game_running; then
        kill -CONT "$GAME_PID" 2>/dev/null
        kill "$GAME_PID" 2>/dev/null
    fi
    wait "$GAME_PID" 2>/dev/null
    open_menu
    win_wait_colour '#FFFFFF' || win_fail "the title menu never came up"
}

# The top row of the white (selected) item, once the menu holds still.
selected_top() {
    win_wait_still "$WIN_TMP/now.png" 5 || return 1
    local y w
    read -r _ y w _ < <(win_colour_box "$WIN_TMP/now.png" '#FFFFFF')
    [ "$w" -gt 0 ] && echo "$y"
}

# From the title menu, a game on its first board: Enter, a look at the board.
# Sets PC PR (the character's cell) and RUN (the free cells right of the
# character, in its row), and fails when the seed's board has no run of six.
start_board() {
    game_start_play || win_fail "Enter did not show a board"
    local kind c r sig k columns
    read -r kind _ _ c r _ _ _ sig <<<"$GAME_SEEN"
    [ "$kind" = board ] && [ "$c" != - ] || win_fail "no character on the board: $GAME_SEEN"
    PC=$c PR=$r RUN=0 columns=$((${#sig} / BOARD_ROWS))
    for ((k = c + 1; k < columns; ++k)); do
        [ "${sig:$((k * BOARD_ROWS + r)):1}" != s ] || break
        RUN=$((RUN + 1))
    done
    [ $RUN -ge 6 ] || win_fail "the board of seed $SEED has $RUN free cells right of the character, not six: $sig"
}

# Escape from a game; fails unless the title menu is back within five seconds.
escape_to_menu() {
    local start
    start=$(now)
    win_key Escape
    game_wait_for other 5 || win_fail "$1: Escape did not leave the game within 5 s"
    win_wait_colour '#FFFFFF' '' 5 || win_fail "$1: no title menu after Escape"
    echo "figure: $1: the menu $(elapsed "$start" "$(now)") s after Escape"
}

# The column the character stands on, once two looks in a row find it there;
# ten seconds at most.
standing_column() {
    local end=$((SECONDS + 10)) kind c r last=""
    while [ $SECONDS -lt $end ]; do
        game_look
        read -r kind _ _ c r _ <<<"$GAME_SEEN"
        if [ "$kind" = board ] && [ "$c" != - ]; then
            [ "$c $r" = "$last" ] && echo "$c" && return 0
            last="$c $r"
        fi
        sleep 0.2
    done
    return 1
}

splash_clock_back() {
    win_wait_splash || win_fail "the splash never showed"
    clock_step -3600
    win_wait_colour '#FFFFFF' '' 15 || win_fail "no title menu after the splash"
}

menu_clock_back() {
    local play_y y
    play_y=$(selected_top) || win_fail "the menu never held still"
    clock_step -3600
    sleep 0.5
    win_key Down
    local end=$((SECONDS + 5))
    until y=$(selected_top) && [ "$y" -gt "$play_y" ]; do
        [ $SECONDS -lt $end ] || win_fail "Down did not select Quit after the clock went back"
    done
    win_key Up
    end=$((SECONDS + 5))
    until y=$(selected_top) && [ "$y" -eq "$play_y" ]; do
        [ $SECONDS -lt $end ] || win_fail "Up did not select Play again"
    done
    local before idle
    before=$(cpu_ticks)
    sleep 2
    idle=$(($(cpu_ticks) - before))
    echo "figure: menu_clock_back: the menu left alone took ${idle}0 ms of CPU in 2 s"
    [ $idle -lt $MOST_IDLE_CPU ] || win_fail "the idle menu took ${idle}0 ms of CPU in 2 s"
}

# A game, the clock moved by SECONDS mid-game, two seconds of play, Escape.
game_clock_step() {
    local name=$1 seconds=$2 before
    start_board
    sleep 0.5
    before=$(cpu_ticks)
    clock_step "$seconds"
    sleep 2
    echo "figure: $name: $(($(cpu_ticks) - before))0 ms of CPU in the 2 s after the step"
    check_memory "$name"
    escape_to_menu "$name"
    check_memory "$name"
}

game_clock_back() { game_clock_step game_clock_back -3600; }
game_clock_forward() { game_clock_step game_clock_forward 86400; }

# Ends a case that stops the game with the game running and the key up,
# whatever failed.
keep_going() {
    kill -CONT "$GAME_PID" 2>/dev/null
    xdotool keyup Right 2>/dev/null
    win_case_end_own
}

stopped_walk_resumes() {
    trap keep_going EXIT
    start_board
    local dest=$((PC + RUN)) x y px py clicked stopped went_on again most kind c r
    read -r x y < <("$GAME_DRIVER" --cell $dest "$PR" --area 0 0 "$WIN_SCREEN_WIDTH" "$WIN_SCREEN_HEIGHT")
    read -r px py < <(game_px 320 462)
    clicked=$(now)
    # The pointer stays on the cell until a tick has read the click there.
    xdotool mousemove "$x" "$y" mousedown 1 mouseup 1 sleep 0.1 mousemove "$px" "$py"
    sleep 0.1
    kill -STOP "$GAME_PID"
    stopped=$(now)
    sleep 3
    kill -CONT "$GAME_PID"
    went_on=$(now)
    sleep 0.4
    # Stopped again, the screen holds the frame the game had drawn by then.
    kill -STOP "$GAME_PID"
    again=$(now)
    game_look
    kill -CONT "$GAME_PID"
    read -r kind _ _ c r _ <<<"$GAME_SEEN"
    # The most ticks the game can have run by the second stop: one per 60th of
    # a second while it ran, one more for each stretch, and the catch-up of
    # each start (the click's tick among them).
    most=$(awk -v a="$clicked" -v b="$stopped" -v c="$went_on" -v d="$again" -v k=$CATCH_UP \
        'BEGIN { t = (b - a + d - c) * 60 + 2 + 2 * k; printf "%d", t + 0.999 }')
    local where="mid-step"
    [ "$c" = - ] || where="on column $c"
    echo "figure: stopped_walk_resumes: $(elapsed "$went_on" "$again") s after the stop the" \
        "character was $where of $PC to $dest, at most $most of the walk's" \
        "$((RUN * STEP_TICKS)) ticks run"
    if [ "$most" -lt $((RUN * STEP_TICKS)) ] && [ "$kind" = board ] && [ "$c $r" = "$dest $PR" ]; then
        win_fail "the character stood at the end of its walk $(elapsed "$went_on" "$again") s after the stop, when at most $most of its $((RUN * STEP_TICKS)) ticks could have run"
    fi
    [ "$kind" = board ] || win_fail "no board after the stop: $GAME_SEEN"
    local end=$((SECONDS + 15))
    until [ "$kind" = board ] && [ "$c $r" = "$dest $PR" ]; do
        [ $SECONDS -lt $end ] || win_fail "the walk never reached column $dest after the stop"
        sleep 0.2
        game_look
        read -r kind _ _ c r _ <<<"$GAME_SEEN"
    done
    escape_to_menu stopped_walk_resumes
}

key_let_go_while_stopped() {
    trap keep_going EXIT
    start_board
    local pressed stopped most final
    pressed=$(now)
    xdotool keydown Right
    sleep 0.3
    kill -STOP "$GAME_PID"
    stopped=$(now)
    xdotool keyup Right
    sleep 3
    kill -CONT "$GAME_PID"
    final=$(standing_column) || win_fail "the character never stood still after the stop"
    # The steps the ticks before the stop can have begun, and one more that the
    # catch-up may begin before the game reads the key's release.
    most=$(awk -v a="$pressed" -v b="$stopped" -v c=$CATCH_UP -v s=$STEP_TICKS -v p="$PC" \
        'BEGIN { t = (b - a) * 60 + 1 + c; n = int(t / s); if (n * s < t) n++; print p + n + 1 }')
    echo "figure: key_let_go_while_stopped: held $(elapsed "$pressed" "$stopped") s, the character" \
        "walked from column $PC to $final (at most $most)"
    [ "$final" -gt "$PC" ] || win_fail "the held key walked nothing"
    [ "$final" -le "$most" ] ||
        win_fail "the key let go during the stop walked the character on to column $final, past $most"
    escape_to_menu key_let_go_while_stopped
}

quit() {
    win_key Down Return
}

win_start_x 1024x768x24
open_menu
win_case splash_clock_back splash_clock_back
win_wait_colour '#FFFFFF' || win_fail "the title menu never came up"
win_case menu_clock_back menu_clock_back
win_case game_clock_back game_clock_back
win_case game_clock_forward game_clock_forward
win_case stopped_walk_resumes stopped_walk_resumes
win_case key_let_go_while_stopped key_let_go_while_stopped
win_case quit quit --ends 0
