#!/usr/bin/env bash
# Prints the CPU the whole game process takes, as a share of one core, over a
# stretch of MEASURE_SECONDS under Xvfb at 1024x768 and 1920x1080, in four
# states: idle on the title menu, in a game standing still, in a game walking
# (a click on a far cell every second), and idle on a revealed poem (board 0
# played by the tests' game driver until its poem shows). The X server's share is shown
# beside it: with Mesa's software OpenGL it does the copy of every frame to the
# screen. Each run is one game process that goes through the three states;
# the figures are the medians of MEASURE_RUNS runs. Frames a second (counted
# by the frame hooks) and the game's CPU per frame drawn come beside them: on
# a loaded machine a game that cannot get a whole core draws fewer frames,
# and its CPU share alone would then look smaller than its cost. A figure to
# read, not a pass/fail test.
#
# Given several builds of the game (each with its data beside it), the runs
# alternate between them, so all meet the same load on a shared machine, and
# each later build's medians are also given as a ratio to the first one's.
#
#   tools/measure-cpu.sh [path/to/plumrae ...]  (default: build/plumrae)
#   MEASURE_SECONDS=10   MEASURE_RUNS=3   MEASURE_SIZES="1024x768 1920x1080"
#   MEASURE_STATES="menu still walking poem"   any of the four, in that order
source "$(dirname "$0")/measure-lib.sh"
measure_setup "${1:-}"
builds=("$PLUMRAE_BIN")
for bin in "${@:2}"; do
    builds+=("$(realpath "$bin")")
done

seconds=${MEASURE_SECONDS:-10}
runs=${MEASURE_RUNS:-3}
sizes=${MEASURE_SIZES:-1024x768 1920x1080}
states=${MEASURE_STATES:-menu still walking poem}

# One line per state measured: "<state> <game %> <Xvfb %> <frames a second>".
measure_states() {
    local xvfb_pid=$1 state walker playing=""
    for state in $states; do
        case $state in
        menu)
            win_pointer_into 5 5
            sleep 1
            ;;
        still)
            measure_start_play || win_fail "no board frame"
            playing=yes
            win_move 5 5
            sleep 1
            ;;
        poem)
            [ -n "$playing" ] || measure_start_play || win_fail "no board frame"
            playing=yes
            measure_reveal_poem || win_fail "no poem revealed"
            sleep 1
            ;;
        walking)
            keep_walking &
            walker=$!
            sleep 1
            ;;
        esac
        measure_state "$state" "$xvfb_pid" "$seconds"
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
        measure_start_game "$(dirname "$2")"
        win_wait_window || win_fail "no game window"
        win_pointer_into 5 5
        measure_wait_menu || win_fail "the title menu never came up"
        measure_states "$xvfb_pid"
    )
}

echo "CPU of the whole process, % of one core, over ${seconds} s; medians of $runs runs"
for ((b = 0; b < ${#builds[@]}; b++)); do
    echo "build $b: ${builds[b]}"
done
printf "%-5s %-10s %-8s %7s %7s %5s %9s   %s\n" build size state game Xvfb fps "ms/frame" \
    "runs (game %)"
for size in $sizes; do
    for ((run = 1; run <= runs; run++)); do
        for ((b = 0; b < ${#builds[@]}; b++)); do
            run_once "$size" "${builds[b]}" >>"$MEASURE_DIR/cpu-$size-$b"
        done
    done
    for state in $states; do
        for ((b = 0; b < ${#builds[@]}; b++)); do
            results=$MEASURE_DIR/cpu-$size-$b
            column() { awk -v s="$state" -v k="$1" '$1 == s { print $k }' "$results"; }
            game=$(column 2 | median)
            fps=$(column 4 | median)
            # CPU per frame from each run's own pair, then the median.
            per_frame=$(awk -v s="$state" '$1 == s && $4 > 0 { print 10 * $2 / $4 }' "$results" |
                median)
            [ "$b" -eq 0 ] && first=$per_frame first_game=$game
            ratio=""
            # A screen that draws nothing has no CPU per frame: its share is compared.
            [ "$b" -gt 0 ] && ratio=$(awk -v a="$per_frame" -v f="$first" -v g="$game" \
                -v fg="$first_game" 'BEGIN { if (a > 0 && f > 0) printf "  (ms/frame %.2f of build 0)", a / f
                    else if (fg > 0) printf "  (game %% %.2f of build 0)", g / fg }')
            printf "%-5s %-10s %-8s %6s%% %6s%% %5s %9s   %s%s\n" "$b" "$size" "$state" "$game" \
                "$(column 3 | median)" "$fps" "$(awk -v a="$per_frame" \
                'BEGIN { if (a > 0) printf "%.2f", a; else print "-" }')" "$(echo $(column 2))" "$ratio"
        done
    done
done
