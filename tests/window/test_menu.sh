#!/usr/bin/env bash
# The splash and the title menu, in three launches whose cases share them
# (each case passes or fails on its own and says which; after a failure the
# next case gets a fresh launch):
#
# 1024 x 768, the game's calls of Allegro written down (call_log.c):
#   splash        the red mark on black, both glyphs, centred (kept as
#                 window-shots/splash.png in the build tree, to look at)
#   menu          the red title centred near the top, the white selected item
#                 below it (window-shots/menu.png)
#   splash_calls  the splash fades in over 41 frames, holds the mark for a
#                 second, fades out over 41, then clears
#   drag          pressing on Play, dragging off and back on and releasing does
#                 nothing; the next movement hovers Play again
#   keys          Down moves the selection to Quit and Enter ends the program
#                 with status 0
#   shutdown      shutdown lets the screensaver go, then destroys the ticks, the
#                 display, the event queue and the resources path, in that order
# 1024 x 768, the game held in its splash until the test has acted:
#   close_during_splash   a close request made during the splash waits in the
#                 queue: the splash runs whole, and the title menu acts on it at
#                 once, ending the program with status 0
# 1280 x 800:
#   hover_fits_text  the navy hover box sits on its item's text
#   click_quit    moving onto Quit hovers it, and a click on it ends the
#                 program with status 0
#
#   bash test_menu.sh [CASE...]    or WIN_CASES="CASE..." ctest -R window_menu
source "$(dirname "$0")/lib.sh"
[ $# -eq 0 ] || WIN_CASES="$*"

CALLS="$WIN_TMP/calls.log"
SHOTS="$PLUMRAE_BUILD_DIR/window-shots"

# The top row of the white (selected) item on a still screen, or -1 (none,
# or no still screen: not the menu).
selected_top() {
    if ! win_wait_still "$WIN_TMP/now.png" 5; then
        echo -1
        return
    fi
    local y w
    read -r _ y w _ < <(win_colour_box "$WIN_TMP/now.png" '#FFFFFF')
    if [ "$w" -gt 0 ]; then echo "$y"; else echo -1; fi
}

# Waits until the selected item is the one whose top row TEST (-lt, -gt, -eq)
# Y, for at most ten seconds; fails with MESSAGE.
wait_selected() {
    local test=$1 y=$2 message=$3 end=$((SECONDS + 10)) top=-1
    while [ $SECONDS -lt $end ]; do
        win_game_running || win_fail "$message: the program ended"
        top=$(selected_top)
        [ "$top" -ge 0 ] && [ "$top" "$test" "$y" ] && return 0
    done
    win_fail "$message (the white row's top at $top)"
}

# The game on the current X server, the pointer parked clear of the items, the
# title menu up and still in $WIN_TMP/menu.png.
open_menu() {
    win_start_game "$@"
    win_wait_window || win_fail "no game window"
    win_pointer_into 100 100
    win_wait_colour '#FFFFFF' || win_fail "the title menu never came up"
    win_wait_still "$WIN_TMP/menu.png" || win_fail "the title menu never held still"
}

# A fresh launch after a failed case: the old game ended, a new one in the menu.
win_case_restart() {
    if win_game_running; then
        kill "$GAME_PID" 2>/dev/null
    fi
    wait "$GAME_PID" 2>/dev/null
    rm -f "$CALLS"
    open_menu "${RESTART_OPTIONS[@]}"
}

# --- 1024 x 768, with the call log -------------------------------------------

splash() {
    # The left part of the screen holds the blossom during the splash and
    # nothing in the menu, so red there means the splash is up.
    WIN_FUZZ=30% win_wait_colour '#FF0000' 260x300+60+280 || win_fail "the splash never showed red"
    local shot="$WIN_TMP/splash.png"
    win_last_frame "$shot"
    mkdir -p "$SHOTS" && cp "$shot" "$SHOTS/"
    # Both glyphs red, no white anywhere, and the mark centred: the red's
    # bounding box as far from the left edge as from the right, and from the
    # top as from the bottom.
    [ "$(win_count_colour "$shot" '#FFFFFF')" -eq 0 ] || win_fail "white on the splash"
    local x y w h
    read -r x y w h < <(WIN_FUZZ=60% win_colour_box "$shot" '#FF0000')
    [ "$w" -gt 600 ] || win_fail "the mark is only $w pixels wide"
    local left=$x right=$((1024 - x - w)) top=$y bottom=$((768 - y - h))
    [ $((left - right)) -le 60 ] && [ $((right - left)) -le 60 ] ||
        win_fail "mark not centred: left $left, right $right"
    [ $((top - bottom)) -le 60 ] && [ $((bottom - top)) -le 60 ] ||
        win_fail "mark not centred: top $top, bottom $bottom"
}

menu() {
    mkdir -p "$SHOTS" && cp "$WIN_TMP/menu.png" "$SHOTS/"
    local x y w h centre
    read -r x y w h < <(win_colour_box "$WIN_TMP/menu.png" '#FF0000')
    [ "$w" -gt 150 ] || win_fail "no red title in the menu"
    centre=$((x + w / 2))
    [ "$centre" -gt 492 ] && [ "$centre" -lt 532 ] || win_fail "title centred at x=$centre"
    # Top of the first line at y = 80 menu units, 128 pixels at this size.
    [ "$y" -ge 128 ] && [ $((y + h)) -le 320 ] || win_fail "title at y=$y..$((y + h))"
    read -r x y w h < <(win_colour_box "$WIN_TMP/menu.png" '#FFFFFF')
    [ "$y" -ge 470 ] && [ "$w" -gt 0 ] || win_fail "selected item at y=$y"
}

# The designed splash from the game's calls of Allegro, as they were made: each
# fade frame one tinted draw, a flip and a rest of a 60th of a second, its
# alpha stepped by 0.025 summed in double precision and kept as a float (so 41
# frames a fade, each stopping just short of its end); the hold one untinted
# draw and a rest of a second; then one cleared frame. Everything before the
# title menu starts its ticks is start-up and splash. Checks the log named.
check_splash_calls() {
    python3 - "$1" <<'EOF' || win_fail "the splash is not as designed"
import struct, sys

def f32(x):
    return struct.unpack("f", struct.pack("f", x))[0]

def fade(alpha, step, going):
    frames = []
    while going(alpha):
        frames += ["tinted %.9g" % alpha, "flip", "rest %.9g" % (1 / 60)]
        alpha = f32(alpha + step)
    return frames

fade_in = fade(0.0, 0.025, lambda a: a < 1)
fade_out = fade(1.0, -0.025, lambda a: a > 0)
calls = open(sys.argv[1]).read().split("\n")[:-1]
# al_draw_bitmap may hand itself on to al_draw_tinted_bitmap as a tail call,
# which then looks like a call of the game's own.
calls = [c for i, c in enumerate(calls) if not (c == "tinted 1" and calls[i - 1] == "bitmap")]
if "start_ticks" not in calls:
    sys.exit("the title menu never started its ticks")
splash = calls[1:calls.index("start_ticks")]
want = fade_in + ["bitmap", "flip", "rest 1"] + fade_out + ["flip"]
if calls[0] != "screensaver 1" or splash != want:
    at = next((i for i, (a, b) in enumerate(zip(splash, want)) if a != b), min(len(splash), len(want)))
    sys.exit("splash: %d calls, designed %d; from call %d: %r, designed %r"
             % (len(splash), len(want), at, splash[at:at + 3], want[at:at + 3]))
print("splash: %d frames fading in, %d fading out" % (len(fade_in) // 3, len(fade_out) // 3))
EOF
}

splash_calls() { check_splash_calls "$CALLS"; }

drag() {
    local x y w h px py
    read -r x y w h < <(win_colour_box "$WIN_TMP/menu.png" '#FFFFFF')
    px=$((x + w / 2)) py=$((y + h / 2))
    win_move "$px" "$py"
    win_wait_colour '#000080' "" 5 || win_fail "no hover box on Play"
    win_press
    win_move 100 100
    win_move "$px" "$py"
    win_release
    # A key is read by the tick that reads the release, or a later one; so
    # once Down has moved the selection, the release has been acted on.
    win_key Down
    wait_selected -gt "$y" "the release after dragging back started something"
    [ "$(win_count_colour "$WIN_TMP/now.png" '#000080')" -eq 0 ] || win_fail "Play still hovered"
    win_key Up
    wait_selected -eq "$y" "Up did not select Play again"
    win_move $((px + 2)) "$py"
    win_wait_colour '#000080' "" 5 || win_fail "the next movement did not hover Play"
    # Leave as found: the pointer parked, Play selected.
    win_move 100 100
    win_wait_colour_gone '#000080' 5 || win_fail "Play stayed hovered with the pointer away"
}

keys() {
    local play_y
    read -r _ play_y _ _ < <(win_colour_box "$WIN_TMP/menu.png" '#FFFFFF')
    win_key Down
    wait_selected -gt "$play_y" "Down did not select Quit"
    win_key Return
}

shutdown() {
    if win_game_running; then
        win_key Escape
        local end=$((SECONDS + 30))
        while win_game_running && [ $SECONDS -lt $end ]; do sleep 0.1; done
    fi
    python3 - "$CALLS" <<'EOF' || win_fail "the shutdown is not as designed"
import sys
calls = open(sys.argv[1]).read().split("\n")[:-1]
shutdown = ["screensaver 0", "destroy_ticks", "destroy_display", "destroy_event_queue", "destroy_path"]
if calls[-len(shutdown):] != shutdown or calls.count("screensaver 0") != 1:
    sys.exit("shutdown: %r, designed %r" % (calls[-len(shutdown):], shutdown))
EOF
}

# --- 1024 x 768, held in the splash ------------------------------------------

close_during_splash() {
    local end=$((SECONDS + 30))
    # A rest after the first flip: the game waits there, in its splash.
    until awk '/^flip/ { f = 1 } f && /^rest / { found = 1 } END { exit !found }' \
        "$WIN_TMP/held.log" 2>/dev/null; do
        [ $SECONDS -lt $end ] && win_game_running || win_fail "the splash never drew its first frame"
        sleep 0.1
    done
    win_wait_window 5 || win_fail "no game window"
    # The request reaches the X server before this returns, while the game
    # waits in its splash.
    win_send_close "$GAME_WINDOW"
    touch "$WIN_TMP/go-on"
    end=$((SECONDS + 20))
    while win_game_running && [ $SECONDS -lt $end ]; do sleep 0.1; done
    win_game_running && win_fail "the close request made during the splash was lost"
    # The splash was not cut short, and the menu came up before the end.
    check_splash_calls "$WIN_TMP/held.log"
}

# --- 1280 x 800 ----------------------------------------------------------------

# Pixels at this size (5/3 of a menu unit); more reads as a band.
MOST_GAP=6

# Hovers an item and compares the navy box with the white text on it.
check_hover() {
    local name=$1 px=$2 py=$3 shot="$WIN_TMP/$1.png"
    win_move "$px" "$py"
    win_wait_colour '#000080' "" 5 || win_fail "no hover box on $name"
    win_wait_still "$shot" || win_fail "the menu never held still"
    local bx by bw bh tx ty tw th
    read -r bx by bw bh < <(win_colour_box "$shot" '#000080')
    read -r tx ty tw th < <(win_colour_box "$shot" '#FFFFFF')
    [ "$bw" -gt 0 ] && [ "$tw" -gt 0 ] || win_fail "$name: no box or no text"
    local top_gap=$((ty - by)) bottom_over=$(((ty + th) - (by + bh)))
    echo "$name: box $bx $by ${bw}x$bh, text $tx $ty ${tw}x$th, top gap $top_gap"
    [ "$top_gap" -ge 0 ] || win_fail "$name: the text starts $((-top_gap)) pixels above its box"
    [ "$top_gap" -le $MOST_GAP ] || win_fail "$name: a band of $top_gap pixels above the text"
    [ "$bottom_over" -le $MOST_GAP ] ||
        win_fail "$name: the text runs $bottom_over pixels out below its box"
    # The box starts at the text's pen position and its ink a glyph's side
    # bearing to the right, so the text may run that far past the box's end.
    [ "$tx" -ge "$bx" ] && [ $((tx + tw - bx - bw)) -le $((2 * MOST_GAP)) ] ||
        win_fail "$name: the text runs from $tx to $((tx + tw)), its box from $bx to $((bx + bw))"
}

# The box is drawn from the row's top, so the text's tallest glyph must start
# within a few pixels below the box's top edge and the text must not run far
# out below it: a font whose glyphs stand well below the top of their line
# would show the box as a band above "Play" and over only the top of "Quit".
# The pointer goes just below the text's top, inside the box wherever the box
# may end.
hover_fits_text() {
    local x y w h
    read -r x y w h < <(win_colour_box "$WIN_TMP/menu.png" '#FFFFFF')
    check_hover play $((x + w / 2)) $((y + 2))
    read -r x y w h < <(win_colour_box "$WIN_TMP/menu.png" '#808080')
    [ "$w" -gt 0 ] || win_fail "no Quit row found"
    check_hover quit $((x + w / 2)) $((y + 2))
}

click_quit() {
    # Quit is the half-white row while Play is selected.
    local x y w h qx qy
    read -r x y w h < <(win_colour_box "$WIN_TMP/menu.png" '#808080')
    [ "$w" -gt 0 ] || win_fail "no Quit row found"
    qx=$((x + w / 2)) qy=$((y + h / 2))
    win_move 100 100
    win_wait_colour_gone '#000080' 5 || win_fail "an item stayed hovered with the pointer away"
    win_move "$qx" "$qy"
    win_wait_colour '#000080' "" 5 || win_fail "no hover box on Quit"
    win_click "$qx" "$qy"
}

wanted() {
    local name
    for name in "$@"; do
        win_case_wanted "$name" && return 0
    done
    return 1
}

win_start_x 1024x768x24
if wanted splash menu splash_calls drag keys shutdown; then
    RESTART_OPTIONS=(--call-log "$CALLS")
    win_start_game "${RESTART_OPTIONS[@]}"
    win_wait_window || win_fail "no game window"
    win_pointer_into 100 100
    win_case splash splash
    win_wait_colour '#FFFFFF' || win_fail "the title menu never came up"
    win_wait_still "$WIN_TMP/menu.png" || win_fail "the title menu never held still"
    win_case menu menu
    win_case splash_calls splash_calls
    win_case drag drag
    win_case keys keys --ends 0
    win_case shutdown shutdown
fi

if wanted close_during_splash; then
    # Only some cases of the first launch were picked: it is not needed now.
    if win_game_running; then
        kill "$GAME_PID"
        wait "$GAME_PID" 2>/dev/null
    fi
    export PLUMRAE_CALL_LOG_PAUSE="$WIN_TMP/go-on"
    win_start_game --call-log "$WIN_TMP/held.log"
    unset PLUMRAE_CALL_LOG_PAUSE
    unset -f win_case_restart
    win_case close_during_splash close_during_splash --ends 0
fi

if wanted hover_fits_text click_quit; then
    win_start_x 1280x800x24
    RESTART_OPTIONS=()
    win_case_restart() {
        if win_game_running; then
            kill "$GAME_PID" 2>/dev/null
        fi
        wait "$GAME_PID" 2>/dev/null
        open_menu
    }
    open_menu
    win_case hover_fits_text hover_fits_text
    win_case click_quit click_quit --ends 0
fi
