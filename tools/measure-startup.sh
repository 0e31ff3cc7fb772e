#!/usr/bin/env bash
# Prints how long the game takes to show its first frames, under Xvfb at
# 1024x768, as medians of MEASURE_RUNS runs:
#
#   launch -> first splash frame   from the instant the process is started (a
#                                  Python launcher reads the clock, then execs
#                                  the game in its place) to the return of the
#                                  game's first al_flip_display
#     of which al_create_display   the time spent inside that one call: for a
#                                  full-screen window Allegro waits up to 1 s
#                                  for a window manager to answer, and bare
#                                  Xvfb has none (see MEASURE_WM)
#   Play -> first board frame      from the title menu stopping its ticks (the
#                                  tick that acted on Enter) to the return of
#                                  the first al_flip_display after the game
#                                  started its own ticks
#   Enter -> first board frame     the same, from just before the Enter key is
#                                  sent; adds up to one menu tick and xdotool
#   second Play -> board frame     Play -> first board frame for a second game
#                                  in the same process (Escape, then Enter)
#
# The times come from a preloaded library (tools/measure-frame-hooks.c) that
# logs those Allegro calls on CLOCK_MONOTONIC; no screenshot is involved. Play
# is measured with the shipped collection and with a generated collection of
# MEASURE_POEMS poems (the game renders a title card for every poem when a game
# starts). A figure to read, not a pass/fail test.
#
# Given several builds of the game (each with its data beside it), the runs
# take turns between them, so all meet the same load on a shared machine, and
# each later build's medians are also given as a ratio to the first one's.
#
#   tools/measure-startup.sh [path/to/plumrae ...]   (default: build/plumrae)
#   MEASURE_RUNS=5   MEASURE_POEMS=10000   MEASURE_SIZE=1024x768
#   MEASURE_WM=openbox   a window manager to run in each Xvfb first, as on a
#                        desktop (not a dependency of the game or its tests: the
#                        script installs it and x11-utils, for xprop, if missing)
source "$(dirname "$0")/measure-lib.sh"
measure_setup "${1:-}"
builds=("$PLUMRAE_BIN")
for bin in "${@:2}"; do
    builds+=("$(realpath "$bin")")
done

runs=${MEASURE_RUNS:-5}
poems=${MEASURE_POEMS:-10000}
size=${MEASURE_SIZE:-1024x768}

# A copy of each build whose data directory holds the generated collection.
for ((b = 0; b < ${#builds[@]}; b++)); do
    big=$MEASURE_DIR/big-$b
    mkdir -p "$big/data"
    cp "${builds[b]}" "$big/plumrae"
    cp -r "$(dirname "${builds[b]}")/data/." "$big/data/"
    make_collection "$big/data/haiku.txt" "$poems"
done

# The instant just before a key is sent, on the log's clock.
log_key() {
    python3 -c 'import time; print("enter %d" % time.monotonic_ns())' >>"$HOOK_LOG"
}

# Prints "<launch->splash> <play->board> <enter->board> <second play->board>"
# in milliseconds.
run_once() {
    (
        set +e
        source "$MEASURE_ROOT/tests/window/lib.sh"
        win_start_x "${size}x24"
        measure_start_wm
        measure_launch "$1"
        win_wait_window || win_fail "no game window"
        win_pointer_into 5 5
        measure_wait_menu || win_fail "the title menu never came up"
        sleep 0.5
        log_key
        measure_start_play 1 || win_fail "no board frame"
        sleep 0.5
        win_key Escape
        measure_wait_menu 2 || win_fail "no title menu after the game"
        sleep 0.5
        log_key
        measure_start_play 2 || win_fail "no board frame in the second game"
        awk '
            $1 == "launch" { launch = $2 }
            $1 == "flip" && !splash { splash = $2 }
            $1 == "display" && !display { display = $3 - $2 }
            # After each key: the menu stops its ticks, the game starts its
            # own, and the next frame is the first board frame.
            $1 == "enter" { enter[++k] = $2; step = 1 }
            $1 == "stop_ticks" && step == 1 { play[k] = $2; step = 2 }
            $1 == "start_ticks" && step == 2 { step = 3 }
            $1 == "flip" && step == 3 { board[k] = $2; step = 0 }
            END { printf "%.1f %.1f %.1f %.1f %.1f\n", (splash - launch) / 1e6, (board[1] - play[1]) / 1e6,
                  (board[1] - enter[1]) / 1e6, (board[2] - play[2]) / 1e6, display / 1e6 }' "$HOOK_LOG"
    )
}

# The median of column k of a results file, its runs, and a row of them for
# every build with each later build's ratio to the first build's.
column_median() {
    awk -v k="$2" '{ print $k }' "$1" | median
}

column_runs() {
    echo $(awk -v k="$2" '{ print $k }' "$1")
}

row() {
    local label=$1 collection=$2 k=$3 b value first="" ratio
    for ((b = 0; b < ${#builds[@]}; b++)); do
        value=$(column_median "$MEASURE_DIR/startup-$collection-$b" "$k")
        [ "$b" -eq 0 ] && first=$value
        ratio=""
        [ "$b" -gt 0 ] && ratio=$(awk -v a="$value" -v f="$first" \
            'BEGIN { if (f > 0) printf "  (%.2f of build 0)", a / f }')
        printf "  %-28s build %d %8s ms%s   runs: %s\n" "$label" "$b" "$value" "$ratio" \
            "$(column_runs "$MEASURE_DIR/startup-$collection-$b" "$k")"
    done
}

echo "start-up under Xvfb at $size${MEASURE_WM:+ with $MEASURE_WM}, milliseconds; medians of $runs runs"
echo "load average before: $(load_average)"
for ((b = 0; b < ${#builds[@]}; b++)); do
    echo "build $b: ${builds[b]}"
done
for collection in shipped generated; do
    for ((run = 1; run <= runs; run++)); do
        for ((b = 0; b < ${#builds[@]}; b++)); do
            bin=${builds[b]}
            [ $collection = generated ] && bin=$MEASURE_DIR/big-$b/plumrae
            run_once "$bin" >>"$MEASURE_DIR/startup-$collection-$b"
        done
    done
    if [ $collection = shipped ]; then
        echo "shipped collection ($(($(wc -l <"$PLUMRAE_BUILD_DIR/data/haiku.txt") / 4)) poems):"
        row "launch -> first splash frame" shipped 1
        row "  of which al_create_display" shipped 5
    else
        echo "generated collection ($poems poems):"
    fi
    row "Play -> first board frame" $collection 2
    row "Enter -> first board frame" $collection 3
    row "second Play -> board frame" $collection 4
done
echo "load average after: $(load_average)"
