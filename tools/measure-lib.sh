# Helpers of the tools/measure-*.sh scripts: source this file, never run it.
# It builds on the real-window test library (tests/window/lib.sh), whose
# functions run inside a subshell per measurement so that each one gets an X
# server of its own and its cleanup.
#
#   measure_setup [path/to/plumrae]   checks the binary; sets PLUMRAE_BIN,
#                                     MEASURE_DIR (scratch, removed at exit),
#                                     MEASURE_HOOKS (the frame-hook library,
#                                     compiled here), MEASURE_FIXED_TIME and
#                                     MEASURE_GAME_DRIVER (the tests' game driver,
#                                     which knows the game's layout)
#   measure_start_wm                  starts $MEASURE_WM, if set, on the test's X
#                                     server (installing it and x11-utils first if
#                                     missing) and waits until it manages windows
#   measure_launch BIN [ARGS]         starts a program with the frame hooks,
#                                     logging the launch instant first;
#                                     HOOK_LOG names its log; sets GAME_PID
#   measure_start_game [dir]          measure_launch of the game (the binary in
#                                     dir if given), with a fixed seed
#   measure_wait_first_frame [secs]   waits until the log shows a first flip
#   measure_install PACKAGE...        installs what a measurement alone needs
#   load_average                      prints the 1, 5 and 15 minute load averages
#   measure_wait_menu [n]             waits for the n-th title menu (default 1)
#   measure_start_play [n]            Enter on the menu, then waits until the
#                                     n-th game (default 1) has drawn its first
#                                     board frame
#   cell_pixel COLUMN ROW             prints the centre of a board cell in screen
#                                     pixels, from the game's own fit and board
#                                     geometry (the tests' game driver links them)
#   keep_walking                      clicks the board's four corner cells in
#                                     turn, one every 0.8 s, for ever: run it in
#                                     the background and kill it
#   measure_state STATE XVFB_PID SECONDS
#                                     prints "STATE <game %> <Xvfb %> <frames a
#                                     second>" over the next SECONDS
#   measure_reveal_poem               plays the board on the screen (read by the
#                                     tests' game driver) until a poem shows, then
#                                     parks the pointer below the board
#   cpu_ticks PID                     utime + stime of a process in clock ticks
#   cpu_share PID SECONDS             prints the process's share of one core
#                                     over the next SECONDS
#   vm_hwm PID                        prints the peak resident set in KiB
#   median                            prints the median of the numbers on stdin
#   make_collection FILE N            writes N generated poems in the game's format
#
# Figures are printed, never judged: none of these scripts is a pass/fail test.

set -euo pipefail

MEASURE_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

measure_setup() {
    PLUMRAE_BIN=${1:-${PLUMRAE_BIN:-$MEASURE_ROOT/build/plumrae}}
    [ -x "$PLUMRAE_BIN" ] || {
        echo "no game binary at $PLUMRAE_BIN (build it first)" >&2
        exit 1
    }
    # The game runs from a scratch directory, so every path must be absolute.
    export PLUMRAE_BIN=$(realpath "$PLUMRAE_BIN")
    export PLUMRAE_BUILD_DIR=${PLUMRAE_BUILD_DIR:-$(dirname "$PLUMRAE_BIN")}
    MEASURE_DIR=$(mktemp -d "${TMPDIR:-/tmp}/plumrae-measure.XXXXXX")
    trap 'rm -rf "$MEASURE_DIR"' EXIT
    MEASURE_HOOKS=$MEASURE_DIR/libframe-hooks.so
    cc -O2 -shared -fPIC -o "$MEASURE_HOOKS" "$MEASURE_ROOT/tools/measure-frame-hooks.c" -ldl
    # A fixed seed, so every run plays the same boards; the real clock if the
    # test helper library has not been built.
    MEASURE_FIXED_TIME=$PLUMRAE_BUILD_DIR/tests/libplumrae_fixed_time.so
    [ -f "$MEASURE_FIXED_TIME" ] || MEASURE_FIXED_TIME=""
    # That of the game's own build tree, else that of build/.
    MEASURE_GAME_DRIVER=$PLUMRAE_BUILD_DIR/tests/plumrae_game_driver
    [ -x "$MEASURE_GAME_DRIVER" ] || MEASURE_GAME_DRIVER=$MEASURE_ROOT/build/tests/plumrae_game_driver
    export MEASURE_DIR MEASURE_HOOKS MEASURE_FIXED_TIME MEASURE_GAME_DRIVER
}

# A window manager makes Allegro's full-screen window what it is on a desktop:
# the manager answers the full-screen request, and al_create_display stops
# waiting for it. It has taken over once the root window names it.
measure_start_wm() {
    [ -n "${MEASURE_WM:-}" ] || return 0
    command -v "$MEASURE_WM" >/dev/null || measure_install "$MEASURE_WM" x11-utils
    command -v "$MEASURE_WM" >/dev/null || win_fail "no $MEASURE_WM installed"
    "$MEASURE_WM" >/dev/null 2>&1 &
    WIN_PIDS+=($!)
    local end=$((SECONDS + 10))
    while [ $SECONDS -lt "$end" ]; do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
        sleep 0.1
    done
    win_fail "$MEASURE_WM did not start"
}

# Starts a program with the frame hooks preloaded and the launch instant
# written first into the log: Python takes the clock and then replaces itself
# with the program, so its own start-up is not counted and the pid stays the
# same. Runs in WIN_TMP; HOOK_LOG names the log; sets GAME_PID.
measure_launch() {
    HOOK_LOG=$WIN_TMP/hooks.log
    : >"$HOOK_LOG"
    export PLUMRAE_HOOK_LOG=$HOOK_LOG PLUMRAE_FIXED_SECONDS=1500000000
    local preload=$MEASURE_HOOKS${MEASURE_FIXED_TIME:+:$MEASURE_FIXED_TIME}
    (cd "$WIN_TMP" && LD_PRELOAD=$preload exec python3 -c '
import os, sys, time
with open(os.environ["PLUMRAE_HOOK_LOG"], "a") as log:
    log.write("launch %d\n" % time.monotonic_ns())
os.execv(sys.argv[1], sys.argv[1:])' "$@") 2>"$GAME_STDERR" >/dev/null &
    GAME_PID=$!
    WIN_PIDS+=("$GAME_PID")
}

# Like win_start_game, through measure_launch, with a fixed seed.
measure_start_game() {
    local bin=${1:+$1/$(basename "$PLUMRAE_BIN")}
    measure_launch "${bin:-$PLUMRAE_BIN}"
}

# Waits until the log shows the first frame handed to X.
measure_wait_first_frame() {
    local end=$((SECONDS + ${1:-30}))
    while [ $SECONDS -lt "$end" ]; do
        grep -q '^flip' "$HOOK_LOG" && return 0
        win_game_running || return 1
        sleep 0.05
    done
    return 1
}

# Installs a package the measurements need and the game and its tests do not
# (a window manager), when it is missing. Not part of tools/install-deps.sh.
measure_install() {
    local missing=() p
    for p in "$@"; do
        [ "$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)" = "install ok installed" ] ||
            missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    echo "installing for the measurement: ${missing[*]}" >&2
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null ||
        { $sudo apt-get update -qq && $sudo apt-get install -y -qq --no-install-recommends \
            "${missing[@]}" >/dev/null; }
}

# The load averages of the last 1, 5 and 15 minutes.
load_average() {
    cut -d' ' -f1-3 /proc/loadavg
}

# The title menu and the game each start the ticks as they begin, so the n-th
# start is the menu's or the game's: menus 1, 3, 5..., games 2, 4, 6...
# Waits until the n-th start of the ticks has been followed by a frame.
measure_wait_ticks_frame() {
    local end=$((SECONDS + 60))
    while [ $SECONDS -lt "$end" ]; do
        win_game_running || return 1
        awk -v want="$1" '/^start_ticks/ { n++ } n == want && /^flip/ { found = 1 }
            END { exit !found }' "$HOOK_LOG" && return 0
        sleep 0.05
    done
    return 1
}

measure_wait_menu() {
    measure_wait_ticks_frame $((2 * ${1:-1} - 1))
}

measure_start_play() {
    xdotool key Return
    measure_wait_ticks_frame $((2 * ${1:-1}))
}

cell_pixel() {
    "$MEASURE_GAME_DRIVER" --cell "$1" "$2" --area 0 0 "$WIN_SCREEN_WIDTH" "$WIN_SCREEN_HEIGHT"
}

# The character keeps crossing the board; a blocked corner only costs a
# moment of standing.
keep_walking() {
    local corners=("0 0" "-1 5" "-1 0" "0 5") i=0 x y
    while :; do
        read -r x y < <(cell_pixel ${corners[i % 4]})
        win_click "$x" "$y" >/dev/null 2>&1 || true
        i=$((i + 1))
        sleep 0.8
    done
}

measure_state() {
    local state=$1 xvfb_pid=$2 seconds=$3 xvfb frames0 frames1
    frames0=$(grep -c '^flip' "$HOOK_LOG")
    xvfb=$( (cpu_share "$GAME_PID" "$seconds" >"$WIN_TMP/game.cpu") &
        cpu_share "$xvfb_pid" "$seconds"
        wait)
    frames1=$(grep -c '^flip' "$HOOK_LOG")
    echo "$state $(cat "$WIN_TMP/game.cpu") $xvfb $(((frames1 - frames0) / seconds))"
}

# The tests' game driver reads the screen; the build tree of the game must
# have the tests built (its tests/plumrae_game_driver).
measure_reveal_poem() {
    source "$MEASURE_ROOT/tests/window/game_lib.sh"
    game_reveal_poem 120
}

cpu_ticks() {
    # Fields 14 and 15 of the stat line, counted after the command name,
    # which may hold spaces.
    sed 's/.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'
}

cpu_share() {
    local pid=$1 seconds=$2 hz c0 c1 t0 t1
    hz=$(getconf CLK_TCK)
    c0=$(cpu_ticks "$pid") t0=$(date +%s.%N)
    sleep "$seconds"
    c1=$(cpu_ticks "$pid") t1=$(date +%s.%N)
    awk -v c=$((c1 - c0)) -v hz="$hz" -v t0="$t0" -v t1="$t1" \
        'BEGIN { printf "%.1f\n", 100 * c / hz / (t1 - t0) }'
}

vm_hwm() {
    awk '/^VmHWM:/ { print $2 }' "/proc/$1/status"
}

median() {
    sort -g | awk '{ v[NR] = $1 } END {
        if (NR == 0) exit
        if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# Records of four lines (title, then three verses), as "haiku.txt" holds them.
make_collection() {
    awk -v n="$2" 'BEGIN {
        for (i = 1; i <= n; i++) {
            printf "Poem %d\n", i
            printf "morning %d light\n", i
            printf "over the quiet water %d\n", i
            printf "one heron waits\n"
        }
    }' >"$1"
}
