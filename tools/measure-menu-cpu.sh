#!/usr/bin/env bash
# Prints how much CPU the title menu uses while nobody touches it: the game's
# share of one core (user + system time from /proc) over a quiet stretch, and
# the X server's, at 1920x1080 and 1024x768 under Xvfb. A figure to read, not
# a pass/fail test.
#
#   tools/measure-menu-cpu.sh [path/to/plumrae]     (default: build/plumrae)
#   MEASURE_SECONDS=10                              length of each measurement
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
export PLUMRAE_BIN=${1:-${PLUMRAE_BIN:-$root/build/plumrae}}
seconds=${MEASURE_SECONDS:-10}
[ -x "$PLUMRAE_BIN" ] || {
    echo "no game binary at $PLUMRAE_BIN (build it first)" >&2
    exit 1
}

# utime + stime of a process, in clock ticks (fields 14 and 15 of its stat line,
# counted after the command name, which may hold spaces).
cpu_ticks() {
    sed 's/.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'
}

measure() {
    (
        set +e
        source "$root/tests/window/lib.sh"
        win_start_x "$1"
        local xvfb_pid=${WIN_PIDS[0]}
        win_start_game
        win_wait_window || win_fail "no game window"
        win_pointer_into 5 5
        win_wait_colour '#FFFFFF' || win_fail "the title menu never came up"
        sleep 1 # let the first frames settle
        local hz game0 x0 t0 game1 x1 t1
        hz=$(getconf CLK_TCK)
        game0=$(cpu_ticks "$GAME_PID") x0=$(cpu_ticks "$xvfb_pid") t0=$(date +%s.%N)
        sleep "$seconds"
        game1=$(cpu_ticks "$GAME_PID") x1=$(cpu_ticks "$xvfb_pid") t1=$(date +%s.%N)
        awk -v size="$1" -v g=$((game1 - game0)) -v x=$((x1 - x0)) -v hz="$hz" \
            -v t0="$t0" -v t1="$t1" 'BEGIN {
                wall = t1 - t0
                printf "%-14s game %5.1f%% of a core   Xvfb %5.1f%% of a core   (%.1f s)\n",
                       size, 100 * g / hz / wall, 100 * x / hz / wall, wall
            }'
        win_key Escape
        win_wait_exit >/dev/null
    )
}

measure 1920x1080x24
measure 1024x768x24
