# Shared helpers for the real-window tests: source this file, never run it.
#
#   source "$(dirname "$0")/lib.sh"
#   win_start_x                    # Xvfb of its own (default 1024x768x24), DISPLAY exported
#   win_start_game                 # $PLUMRAE_BIN in the background: GAME_PID, GAME_STDERR
#   win_wait_window || win_fail "no window"
#   win_wait_colour '#FFFFFF'      # e.g. the title menu's white item is up
#   win_key Down Return
#   win_expect_exit 0
#
# Every test runs its own X server, started with -displayfd so tests in
# parallel never pick the same display. Every wait is bounded. The EXIT trap
# ends only the processes this file started (by pid) and removes WIN_TMP.
#
# Functions (return 0 on success unless said otherwise):
#   win_start_x [WxHxD [ARG...]]   start Xvfb at that screen size (with more of Xvfb's
#                                  arguments, e.g. -extension GLX), export DISPLAY
#   win_start_game [opts] [bin]    start the game (default $PLUMRAE_BIN) with WIN_TMP as its
#                                  working directory, so only the data beside the binary is
#                                  found; opts: --fixed-time SECONDS (preload
#                                  $PLUMRAE_FIXED_TIME), --call-log FILE (preload
#                                  $PLUMRAE_CALL_LOG_LIB, which writes the game's calls of a
#                                  few Allegro functions to FILE; see call_log.c), --arg ARG
#                                  (one argument for the game; may be given again). Sets
#                                  GAME_PID and GAME_STDERR.
#   win_start_wm                   openbox on DISPLAY, once it manages the screen (a desktop's
#                                  window manager: it answers full-screen requests, decorates
#                                  windows and follows the screen's size)
#   win_window_geometry            prints "x y w h": the inside of GAME_WINDOW, in root pixels
#   win_game_running               true while the game has not ended
#   win_wait_window [secs]         wait for the game's visible window; sets GAME_WINDOW
#   win_wait_splash [secs]         wait until the splash shows its red mark: start-up is over
#                                  and the window's events reach the game's queue
#   win_pointer_into [x y]         move the pointer into the window (centre by default) and
#                                  wait until the server has it there; keyboard input
#                                  reaches the window only then
#   win_key KEY...                 send keys (xdotool names: Return, Escape, Down, space...)
#   win_move x y                   move the pointer to root coordinates
#   win_press / win_release        primary button down / up
#   win_click x y                  move, press, release (one xdotool run: the server keeps
#                                  their order, and the game acts on them in that order)
#   win_send_close WINDOW          send WM_DELETE_WINDOW (the window manager's close request)
#   win_screenshot FILE.png        the whole screen as PNG
#   win_pixel FILE x y             prints "r g b" (0-255) of one pixel
#   win_count_colour FILE COLOUR [GEOMETRY]   prints how many pixels have exactly COLOUR
#   win_wait_colour COLOUR [GEOMETRY] [secs]  wait until the screen shows COLOUR
#   win_last_frame FILE.png        the frame in which win_wait_colour last found its colour
#   win_wait_colour_gone COLOUR [secs]  wait until the screen shows no pixel of COLOUR
#   win_wait_still FILE.png [secs] wait until two screenshots in a row are the same (a
#                                  still screen, a frame wholly drawn) and save it
#   win_colour_box FILE COLOUR     prints "x y w h", the bounding box of the pixels of COLOUR
#                                  (w h are 0 when there are none)
#   Colours match exactly unless WIN_FUZZ is set (ImageMagick's -fuzz, e.g. WIN_FUZZ=30%; the
#   waits count it the same way).
#   win_wait_exit [secs]           wait for the game to end; returns its status, 124 on timeout
#                                  (the game is then killed)
#   win_expect_exit STATUS [secs]  win_wait_exit, failing the test on another status
#   win_dismiss_error_box [secs]   close a native message box titled "Error" if one shows;
#                                  returns 1 if none appeared in time
#   win_copy_binary DIR            copy the game binary into DIR (made if needed); prints its path
#   win_copy_data DIR [FILE...]    copy the built data files (all, or only those named) into DIR
#   win_fail MESSAGE               print the message, the game's stderr, and exit 1
#   win_settle SECS CHECK [ARG...] run CHECK (a function that fails the test) until it passes,
#                                  SECS at most: for a screen that is being redrawn
#   win_case NAME FUNCTION [--ends STATUS]
#                                  one case of a script whose cases share a launch: see below
#
# Cases that share a launch. A script that starts the game once for several
# cases runs each with win_case NAME FUNCTION: the function runs in a subshell,
# so its win_fail ends that case alone, and "ok: NAME" or "FAIL: NAME" follows
# ("skipped: NAME" when the function exits with 77, as a case that cannot run
# here does). --ends STATUS: the case ends the program, which must then exit
# with STATUS. A case may also start a game or an X server of its own: what
# it started and left running is ended, by pid, when it ends. After a failed
# case the script's win_case_restart function, if it has one, runs, so the
# next case starts from a fresh launch. The script fails at the end if any
# case failed, naming them. Its arguments, or WIN_CASES (names separated by
# spaces), pick the cases to run: WIN_CASES=drag ctest -R menu.
#
# Variables: WIN_TMP (a temporary directory of the test), XDG_DATA_HOME (WIN_TMP/player),
# GAME_PID, GAME_STDERR, GAME_WINDOW, WIN_SCREEN_WIDTH, WIN_SCREEN_HEIGHT. Needs Xvfb, xdotool,
# xwd, ImageMagick, python3 and the tests' own plumrae_screen_wait (in PLUMRAE_TEST_TOOLS);
# win_start_wm needs openbox and xprop, win_window_geometry xwininfo.

set -u

: "${PLUMRAE_BIN:?PLUMRAE_BIN must name the built game}"
PLUMRAE_BUILD_DIR=${PLUMRAE_BUILD_DIR:-$(dirname "$PLUMRAE_BIN")}
WIN_SCREEN_WAIT=${PLUMRAE_TEST_TOOLS:-$PLUMRAE_BUILD_DIR/tests}/plumrae_screen_wait
# A tree built without its tests (a measuring script's) borrows build/'s.
[ -x "$WIN_SCREEN_WAIT" ] ||
    WIN_SCREEN_WAIT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/build/tests/plumrae_screen_wait
[ -x "$WIN_SCREEN_WAIT" ] || { echo "FAIL: no plumrae_screen_wait (build the tests first)" >&2; exit 1; }

WIN_TMP=$(mktemp -d "${TMPDIR:-/tmp}/plumrae-window.XXXXXX")
# The game also reads a player's own folder, XDG_DATA_HOME/plumrae: the tests
# point it into WIN_TMP, where it does not exist unless a test makes it.
export XDG_DATA_HOME="$WIN_TMP/player"
# The scripts' Python is the system's (they use its standard library alone):
# a python3 met earlier in PATH, such as a version manager's shim, can cost
# ten times as long to start, and the tests start it for every close request.
# A link first in PATH, not a function, so that "python3 ... &" is the very
# process that $! names and a signal reaches.
if [ -x /usr/bin/python3 ]; then
    mkdir -p "$WIN_TMP/bin"
    ln -s /usr/bin/python3 "$WIN_TMP/bin/python3"
    export PATH="$WIN_TMP/bin:$PATH"
fi
WIN_PIDS=()
WIN_FAILED_CASES=()
WIN_CASES=${WIN_CASES:-}
GAME_PID=""
GAME_STDERR="$WIN_TMP/game.stderr"
GAME_WINDOW=""
WIN_SCREEN_WIDTH=""
WIN_SCREEN_HEIGHT=""

# Keeps the test's own exit status, and never stops half-way under set -e:
# a process that already ended makes kill and wait fail. Only the test's own
# children that are still running are signalled: once one has ended and been
# reaped, its pid may already belong to some other process.
win_cleanup() {
    local rc=$? pid running
    if [ ${#WIN_FAILED_CASES[@]} -gt 0 ]; then
        echo "FAILED cases: ${WIN_FAILED_CASES[*]}" >&2
        [ "$rc" -ne 0 ] || rc=1
    fi
    running=" $(jobs -rp | tr '\n' ' ') "
    for pid in "${WIN_PIDS[@]}"; do
        [[ $running == *" $pid "* ]] || continue
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${WIN_PIDS[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$WIN_TMP"
    exit "$rc"
}
trap win_cleanup EXIT

# kill -0 would count the exited game as alive until it is reaped. Read with
# the shell's own builtins: the waits ask several times a second.
win_game_running() {
    local line state
    [ -n "$GAME_PID" ] || return 1
    read -r line 2>/dev/null <"/proc/$GAME_PID/stat" || return 1
    state=${line##*) }
    state=${state%% *}
    [ -n "$state" ] && [ "$state" != Z ]
}

win_fail() {
    echo "FAIL: $*" >&2
    if [ -s "$GAME_STDERR" ]; then
        echo "--- game stderr ---" >&2
        cat "$GAME_STDERR" >&2
    fi
    exit 1
}

# A check that fails the test while what it looks at is not yet so (a screen
# being redrawn at a new size, a step under way), tried again every fifth of a
# second, each try in a subshell, until one passes or SECS have gone; then once
# more in this shell, so that what it sets is kept and a failure is its own.
win_settle() {
    local end=$((SECONDS + $1))
    shift
    while [ $SECONDS -lt $end ]; do
        ("$@") >/dev/null 2>&1 && break
        sleep 0.2
    done
    "$@"
}

win_start_x() {
    local screen=${1:-1024x768x24}
    shift || true
    local fifo="$WIN_TMP/displayfd.$RANDOM"
    mkfifo "$fifo"
    # -noreset: an X server with no clients left resets itself, and drops the
    # connections still being set up ("Connection reset by peer"). A test that
    # starts the game again as soon as the last one ended would then see the
    # new game fail to open the display. A desktop never resets under a game,
    # as its session and window manager stay connected.
    Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset "$@" 3>"$fifo" >/dev/null 2>&1 &
    WIN_PIDS+=($!)
    local number=""
    read -r -t 20 number <"$fifo" || win_fail "Xvfb did not start"
    rm -f "$fifo"
    export DISPLAY=":$number"
    WIN_SCREEN_WIDTH=${screen%%x*}
    local rest=${screen#*x}
    WIN_SCREEN_HEIGHT=${rest%%x*}
}

win_start_game() {
    local preload=""
    if [ "${1:-}" = "--fixed-time" ]; then
        preload=${PLUMRAE_FIXED_TIME:?PLUMRAE_FIXED_TIME names the preload library}
        export PLUMRAE_FIXED_SECONDS=$2
        shift 2
    fi
    if [ "${1:-}" = "--call-log" ]; then
        preload="$preload ${PLUMRAE_CALL_LOG_LIB:?PLUMRAE_CALL_LOG_LIB names the preload library}"
        export PLUMRAE_CALL_LOG=$2
        shift 2
    fi
    local args=()
    while [ "${1:-}" = "--arg" ]; do
        args+=("$2")
        shift 2
    done
    local bin=${1:-$PLUMRAE_BIN}
    # exec keeps the subshell's pid, so GAME_PID is the game itself.
    (cd "$WIN_TMP" && LD_PRELOAD=$preload exec "$bin" "${args[@]}") 2>"$GAME_STDERR" >/dev/null &
    GAME_PID=$!
    WIN_PIDS+=("$GAME_PID")
}

win_wait_window() {
    local secs=${1:-20} id
    local end=$((SECONDS + secs))
    while [ $SECONDS -lt "$end" ]; do
        win_game_running || return 1
        id=$(xdotool search --onlyvisible --pid "$GAME_PID" --name '^Plumrae$' 2>/dev/null | head -n1)
        if [ -n "$id" ]; then
            GAME_WINDOW=$id
            return 0
        fi
        sleep 0.2
    done
    return 1
}

win_start_wm() {
    openbox >/dev/null 2>&1 &
    WIN_PIDS+=($!)
    local end=$((SECONDS + 15))
    while [ $SECONDS -lt "$end" ]; do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
        sleep 0.1
    done
    win_fail "openbox did not start"
}

# xwininfo, not xdotool: under a window manager that puts a frame around the
# window, xdotool counts the frame's offset twice.
win_window_geometry() {
    xwininfo -id "$GAME_WINDOW" | awk '
        /Absolute upper-left X:/ { x = $NF }
        /Absolute upper-left Y:/ { y = $NF }
        /^  Width:/ { w = $NF }
        /^  Height:/ { h = $NF }
        END { print x, y, w, h }'
}

win_pointer_into() {
    local x=${1:-$((WIN_SCREEN_WIDTH / 2))} y=${2:-$((WIN_SCREEN_HEIGHT / 2))} i
    # Not --sync: it waits for a motion that never comes when the pointer is
    # already there (Xvfb starts it at the centre).
    xdotool mousemove "$x" "$y"
    for i in $(seq 50); do
        [ "$(xdotool getmouselocation 2>/dev/null | cut -d' ' -f1-2)" = "x:$x y:$y" ] && return 0
        sleep 0.1
    done
    win_fail "the pointer did not reach $x, $y"
}

win_key() { xdotool key --delay 40 "$@"; }
win_move() { xdotool mousemove "$1" "$2"; }
win_press() { xdotool mousedown 1; }
win_release() { xdotool mouseup 1; }
win_click() { xdotool mousemove "$1" "$2" mousedown 1 mouseup 1; }

# xdotool's windowclose destroys the window instead of asking; this asks, as a
# window manager's close box does.
win_send_close() {
    python3 - "$1" <<'EOF'
import ctypes, sys
x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XInternAtom.restype = ctypes.c_ulong
x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
x11.XFlush.argtypes = [ctypes.c_void_p]
x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("l", ctypes.c_long * 5)]

class Event(ctypes.Union):
    _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]

dpy = x11.XOpenDisplay(None)
if not dpy:
    sys.exit("cannot open the display")
window = int(sys.argv[1], 0)
event = Event()
event.xclient.type = 33  # ClientMessage
event.xclient.window = window
event.xclient.message_type = x11.XInternAtom(dpy, b"WM_PROTOCOLS", 0)
event.xclient.format = 32
event.xclient.l[0] = x11.XInternAtom(dpy, b"WM_DELETE_WINDOW", 0)
event.xclient.l[1] = 0  # CurrentTime
x11.XSendEvent(dpy, window, 0, 0, ctypes.byref(event))
x11.XFlush(dpy)
x11.XCloseDisplay(dpy)
EOF
}

win_screenshot() { xwd -root -silent | convert xwd:- "$1"; }

win_pixel() {
    convert "$1" -format "%[fx:int(255*p{$2,$3}.r+0.5)] %[fx:int(255*p{$2,$3}.g+0.5)] %[fx:int(255*p{$2,$3}.b+0.5)]" info:
}

win_count_colour() {
    local file=$1 colour=$2 geometry=${3:-}
    local crop=()
    [ -n "$geometry" ] && crop=(-crop "$geometry" +repage)
    convert "$file" "${crop[@]}" -alpha off -fuzz "${WIN_FUZZ:-0}" -fill black +opaque "$colour" \
        -fuzz 0 -fill white +opaque black -format '%[fx:int(mean*w*h+0.5)]' info:
}

win_colour_box() {
    local box
    box=$(convert "$1" -alpha off -fuzz "${WIN_FUZZ:-0}" -fill black +opaque "$2" -fuzz 0 \
        -fill white +opaque black -format '%@' info: 2>/dev/null)
    # %@ gives WxH+X+Y; an all-black image trims to nothing.
    local size=${box%%+*} offset=${box#*+}
    local w=${size%x*} h=${size#*x} x=${offset%+*} y=${offset#*+}
    if [ "$(win_count_colour "$1" "$2")" -eq 0 ]; then
        w=0
        h=0
    fi
    echo "$x $y $w $h"
}

# Both waits look ten times a second from one process (plumrae_screen_wait),
# quick enough to catch a frame that lasts only a second on a loaded machine,
# and they end as soon as the game does.
win_wait_colour() {
    local colour=$1 geometry=${2:-} secs=${3:-30}
    [ -n "$GAME_PID" ] || return 1
    "$WIN_SCREEN_WAIT" --fuzz "${WIN_FUZZ:-0}" ${geometry:+--area "$geometry"} --pid "$GAME_PID" \
        --seconds "$secs" --save "$WIN_TMP/last.ppm" "$colour"
}

# The window is visible a moment before start-up has joined its events to the
# queue; a close request sent in that moment would be lost, as a player's could
# not be. Once the mark is drawn, start-up is over.
win_wait_splash() {
    WIN_FUZZ=30% win_wait_colour '#FF0000' "" "${1:-30}"
}

win_last_frame() { convert "ppm:$WIN_TMP/last.ppm" "$1"; }

win_wait_colour_gone() {
    local colour=$1 secs=${2:-10}
    [ -n "$GAME_PID" ] || return 1
    "$WIN_SCREEN_WAIT" --gone --fuzz "${WIN_FUZZ:-0}" --pid "$GAME_PID" --seconds "$secs" \
        --save "$WIN_TMP/last.ppm" "$colour"
}

win_wait_still() {
    local secs=${2:-10} shot="$WIN_TMP/still.xwd" before="$WIN_TMP/still-before.xwd"
    local end=$((SECONDS + secs))
    xwd -root -silent >"$before"
    while [ $SECONDS -lt "$end" ]; do
        sleep 0.1
        xwd -root -silent >"$shot"
        if cmp -s "$shot" "$before"; then
            convert "xwd:$shot" "$1"
            return 0
        fi
        mv "$shot" "$before"
    done
    return 1
}

# The opening of the menu tests: the game on a screen of SIZE (1024x768x24 by
# default), the pointer parked clear of the items so no hover changes the
# selection, the title menu up and settled, and its picture in
# $WIN_TMP/menu.png.
win_open_menu() {
    win_start_x "$@"
    win_start_game
    win_wait_window || win_fail "no game window"
    win_pointer_into 100 100
    win_wait_colour '#FFFFFF' || win_fail "the title menu never came up"
    win_wait_still "$WIN_TMP/menu.png" || win_fail "the title menu never held still"
}

win_wait_exit() {
    local secs=${1:-20}
    local end=$((SECONDS + secs))
    while win_game_running && [ $SECONDS -lt "$end" ]; do
        sleep 0.1
    done
    if win_game_running; then
        kill "$GAME_PID" 2>/dev/null
        wait "$GAME_PID" 2>/dev/null
        return 124
    fi
    wait "$GAME_PID"
}

win_expect_exit() {
    local want=$1 status=0
    win_wait_exit "${2:-20}" || status=$?
    [ "$status" -eq 124 ] && win_fail "the game did not end in time"
    [ "$status" -eq "$want" ] || win_fail "exit status $status, expected $want"
}

win_dismiss_error_box() {
    local secs=${1:-20} id
    local end=$((SECONDS + secs))
    while [ $SECONDS -lt "$end" ]; do
        id=$(xdotool search --onlyvisible --name '^Error$' 2>/dev/null | head -n1)
        if [ -n "$id" ]; then
            win_send_close "$id"
            return 0
        fi
        win_game_running || return 1
        sleep 0.2
    done
    return 1
}

win_copy_binary() {
    mkdir -p "$1"
    cp "$PLUMRAE_BIN" "$1/"
    echo "$1/$(basename "$PLUMRAE_BIN")"
}

win_copy_data() {
    local dest=$1
    shift
    mkdir -p "$dest"
    if [ $# -eq 0 ]; then
        cp -r "$PLUMRAE_BUILD_DIR/data/." "$dest/"
    else
        local f
        for f in "$@"; do
            cp "$PLUMRAE_BUILD_DIR/data/$f" "$dest/"
        done
    fi
}

# True when the case NAME is to run: every case, unless WIN_CASES names some.
win_case_wanted() {
    [ -z "$WIN_CASES" ] || [[ " $WIN_CASES " == *" $1 "* ]]
}

# The EXIT trap of a case's subshell: its own children still running (a game
# or an X server it started) are ended. The shared game is the script's child,
# not the subshell's, so it is left alone.
win_case_end_own() {
    local pid
    for pid in $(jobs -rp); do
        kill "$pid" 2>/dev/null
    done
    wait 2>/dev/null
}

win_case() {
    local name=$1 run=$2 ends="" status=0
    [ "${3:-}" = --ends ] && ends=$4
    win_case_wanted "$name" || return 0
    echo "--- $name"
    (
        trap win_case_end_own EXIT
        "$run"
    ) || status=$?
    if [ $status -eq 77 ]; then
        echo "skipped: $name"
        return 0
    elif [ $status -ne 0 ]; then
        status=1
    elif [ -n "$ends" ]; then
        # The game is this shell's child, not the subshell's: its status is
        # read here.
        local exit_status=0
        win_wait_exit 30 || exit_status=$?
        GAME_PID=""
        if [ "$exit_status" -ne "$ends" ]; then
            echo "FAIL: exit status $exit_status, expected $ends" >&2
            status=1
        fi
    fi
    if [ $status -eq 0 ]; then
        echo "ok: $name"
        return 0
    fi
    echo "FAIL: $name" >&2
    WIN_FAILED_CASES+=("$name")
    if declare -F win_case_restart >/dev/null; then
        win_case_restart
    fi
    return 0
}
