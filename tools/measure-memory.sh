#!/usr/bin/env bash
# Prints the game's peak resident memory (VmHWM of /proc/<pid>/status, the
# largest resident set the process has had so far) under Xvfb: on the title
# menu two seconds after it came up, and after five seconds of a game with a
# character walking, with the shipped collection and with a generated one of
# MEASURE_POEMS poems. The peak only grows, so the game figure is the peak of
# the whole run up to then. Medians of MEASURE_RUNS runs. A figure to read,
# not a pass/fail test.
#
#   tools/measure-memory.sh [path/to/plumrae]    (default: build/plumrae)
#   MEASURE_RUNS=3   MEASURE_POEMS=10000   MEASURE_SIZES="1024x768 1920x1080"
source "$(dirname "$0")/measure-lib.sh"
measure_setup "${1:-}"

runs=${MEASURE_RUNS:-3}
poems=${MEASURE_POEMS:-10000}
sizes=${MEASURE_SIZES:-1024x768 1920x1080}

big=$MEASURE_DIR/big
mkdir -p "$big/data"
cp "$PLUMRAE_BIN" "$big/"
cp -r "$PLUMRAE_BUILD_DIR/data/." "$big/data/"
make_collection "$big/data/haiku.txt" "$poems"

# Prints "<menu KiB> <game KiB>".
run_once() {
    (
        set +e
        source "$MEASURE_ROOT/tests/window/lib.sh"
        win_start_x "$1x24"
        measure_start_game "${2:-}"
        win_wait_window || win_fail "no game window"
        win_pointer_into 5 5
        measure_wait_menu || win_fail "the title menu never came up"
        sleep 2
        local menu
        menu=$(vm_hwm "$GAME_PID")
        measure_start_play || win_fail "no board frame"
        # A click on a far cell, so the game draws a walking character too.
        win_click $((WIN_SCREEN_WIDTH * 3 / 4)) $((WIN_SCREEN_HEIGHT / 2))
        sleep 5
        echo "$menu $(vm_hwm "$GAME_PID")"
    )
}

echo "peak resident memory (VmHWM), MiB; medians of $runs runs"
printf "%-10s %-24s %8s %8s\n" size collection menu game
for size in $sizes; do
    for collection in shipped generated; do
        results=$MEASURE_DIR/memory-$size-$collection
        : >"$results"
        dir=""
        [ $collection = generated ] && dir=$big
        for ((run = 1; run <= runs; run++)); do
            run_once "$size" "$dir" >>"$results"
        done
        label=$collection
        [ $collection = generated ] && label="generated ($poems poems)"
        printf "%-10s %-24s %8.1f %8.1f\n" "$size" "$label" \
            "$(awk '{ print $1 / 1024 }' "$results" | median)" \
            "$(awk '{ print $2 / 1024 }' "$results" | median)"
    done
done
