#!/usr/bin/env bash
# Prints the CPU the whole game process takes, as a share of one core, over a
# stretch of MEASURE_SECONDS under Xvfb at 1024x768 and 1920x1080, in three
# states: idle on the title menu, in a game standing still, and in a game
# walking (a click on a far cell every second). The X server's share is shown
# beside it: with Mesa's software OpenGL it does the copy of every frame to the
# screen. Each run is one game process that goes through the three states;
# the figures are the medians of MEASURE_RUNS runs. A figure to read, not a
# pass/fail test.
#
#   tools/measure-cpu.sh [path/to/plumrae]     (default: build/plumrae)
#   MEASURE_SECONDS=10   MEASURE_RUNS=3   MEASURE_SIZES="1024x768 1920x1080"
#   MEASURE_STATES="menu still walking"        any of the three, in that order
source "$(dirname "$0")/measure-lib.sh"
measure_setup "${1:-}"

seconds=${MEASURE_SECONDS:-10}
runs=${MEASURE_RUNS:-3}
sizes=${MEASURE_SIZES:-1024x768 1920x1080}
states=${MEASURE_STATES:-menu still walking}

# Centre of board cell (column, row) in screen pixels, from the game's fit and
# board geometry: one scale, the board centred in the spare width.
cell_pixel() {
    awk -v w="$WIN_SCREEN_WIDTH" -v h="$WIN_SCREEN_HEIGHT" -v c="$1" -v r="$2" 'BEGIN {
        s = (w / h > 640 / 480) ? h / 480 : w / 640
        margin = (w / s - 640) / 2
        width = 634 + int(2 * margin)
        columns = int(width / 64)
        left = int((width - 64 * columns) / 2)
        if (c < 0) c = columns + c
        printf "%d %d\n", (left + 64 * c + 32) * s, (14 + 64 * r + 32) * s
    }'
}

# Clicks the four corner cells in turn, one a second, so the character keeps
# crossing the board (a blocked corner only costs one second of standing).
keep_walking() {
    local corners=("0 0" "-1 5" "-1 0" "0 5") i=0 x y
    while :; do
        read -r x y < <(cell_pixel ${corners[i % 4]})
        win_click "$x" "$y" >/dev/null 2>&1 || true
        i=$((i + 1))
        sleep 0.8
    done
}

# One line: "<state> <game %> <Xvfb %>" per state measured.
measure_states() {
    local xvfb_pid=$1 state walker
    for state in $states; do
        case $state in
        menu)
            win_pointer_into 5 5
            sleep 1
            ;;
        still)
            measure_start_play || win_fail "no board frame"
            win_move 5 5
            sleep 1
            ;;
        walking)
            keep_walking &
            walker=$!
            sleep 1
            ;;
        esac
        local pair
        pair=$( (cpu_share "$GAME_PID" "$seconds" >"$WIN_TMP/game.cpu") &
            cpu_share "$xvfb_pid" "$seconds"
            wait)
        echo "$state $(cat "$WIN_TMP/game.cpu") $pair"
        [ "$state" = walking ] && kill "$walker" && wait "$walker" 2>/dev/null
    done
    return 0
}

run_once() {
    (
        set +e
        source "$MEASURE_ROOT/tests/window/lib.sh"
        win_start_x "$1x24"
        local xvfb_pid=${WIN_PIDS[0]}
        measure_start_game
        win_wait_window || win_fail "no game window"
        win_pointer_into 5 5
        measure_wait_menu || win_fail "the title menu never came up"
        measure_states "$xvfb_pid"
    )
}

echo "CPU of the whole process, % of one core, over ${seconds} s; medians of $runs runs"
printf "%-10s %-8s %8s %8s   %s\n" size state game Xvfb "runs (game)"
for size in $sizes; do
    results=$MEASURE_DIR/cpu-$size
    : >"$results"
    for ((run = 1; run <= runs; run++)); do
        run_once "$size" >>"$results"
    done
    for state in $states; do
        game=$(awk -v s="$state" '$1 == s { print $2 }' "$results")
        xvfb=$(awk -v s="$state" '$1 == s { print $3 }' "$results")
        printf "%-10s %-8s %7s%% %7s%%   %s\n" "$size" "$state" "$(median <<<"$game")" \
            "$(median <<<"$xvfb")" "$(echo $game)"
    done
done
