#!/usr/bin/env bash
# Prints how long the title menu takes to show itself again at a new size:
# after a change of the screen's resolution (xrandr -s, in a 1280 x 1024
# Xephyr with openbox, inside a 1600 x 1200 Xvfb) and after F11 or Alt+Enter
# (full screen to a window and back). Each figure runs from the instant before
# the command or key to the first frame the game hands to X after it, as the
# frame hooks log them; the menu draws nothing while its picture stays, so
# that frame is the one at the new size. A figure to read, not a pass/fail
# test.
#
#   tools/measure-refit.sh [path/to/plumrae]   (default: build/plumrae)
#   MEASURE_RUNS=6   changes of each kind, taking turns between the two sizes
source "$(dirname "$0")/measure-lib.sh"
measure_setup "${1:-}"
RUNS=${MEASURE_RUNS:-6}
MEASURE_WM=openbox

(
    source "$MEASURE_ROOT/tests/window/lib.sh"
    win_start_x 1600x1200x24
    fifo="$WIN_TMP/xephyr-displayfd"
    mkfifo "$fifo"
    Xephyr -displayfd 3 -screen 1280x1024 -resizeable -nolisten tcp -noreset 3>"$fifo" \
        >/dev/null 2>&1 &
    WIN_PIDS+=($!)
    read -r -t 20 number <"$fifo" || win_fail "Xephyr did not start"
    export DISPLAY=":$number"
    measure_start_wm
    measure_start_game
    win_wait_window || win_fail "no game window"
    win_pointer_into 100 100
    measure_wait_menu || win_fail "no title menu"
    sleep 1

    now() { python3 -c 'import time; print(time.monotonic_ns())'; }
    # Milliseconds from $1 (ns) to the first flip logged after it.
    to_next_flip() {
        local since=$1 end=$((SECONDS + 5)) ms
        while [ $SECONDS -lt "$end" ]; do
            ms=$(awk -v t="$since" '$1 == "flip" && $2 > t { printf "%.0f", ($2 - t) / 1e6; exit }' \
                "$HOOK_LOG")
            [ -n "$ms" ] && { echo "$ms"; return 0; }
            sleep 0.05
        done
        echo "none"
    }

    : >"$MEASURE_DIR/xrandr" >"$MEASURE_DIR/switch"
    sizes=(1024x768 1600x1200)
    for ((i = 0; i < RUNS; i++)); do
        t=$(now)
        xrandr -s "${sizes[$((i % 2))]}" 2>/dev/null
        to_next_flip "$t" >>"$MEASURE_DIR/xrandr"
        sleep 1
    done
    keys=(F11 alt+Return)
    for ((i = 0; i < RUNS; i++)); do
        t=$(now)
        xdotool key "${keys[$((i % 2))]}"
        to_next_flip "$t" >>"$MEASURE_DIR/switch"
        sleep 1
    done
    echo "figure: menu at the new size after xrandr -s: median $(median <"$MEASURE_DIR/xrandr") ms" \
        "(each: $(tr '\n' ' ' <"$MEASURE_DIR/xrandr")ms)"
    echo "figure: menu at the new size after F11 or Alt+Enter: median" \
        "$(median <"$MEASURE_DIR/switch") ms (each: $(tr '\n' ' ' <"$MEASURE_DIR/switch")ms)"
    echo "load average: $(load_average)"
    kill "$GAME_PID" 2>/dev/null || true
)
