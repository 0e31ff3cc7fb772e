#!/usr/bin/env bash
# `plumrae --window=WIDTHxHEIGHT` opens a window of that size, and one larger
# than the screen no larger than the screen: on a 1024 x 768 screen without a
# window manager (which would keep it inside the screen of its own accord),
# 2000 x 1500 opens 1024 x 768 and 800 x 600 opens 800 x 600. Each case starts
# a game of its own and quits it from the menu.
source "$(dirname "$0")/lib.sh"
[ $# -eq 0 ] || WIN_CASES="$*"

win_start_x 1024x768x24

# opens_at ASKED WANTED: the window asked for with --window=ASKED is WANTED.
opens_at() {
    local asked=$1 wanted=$2 x y w h
    win_start_game --arg "--window=$asked"
    win_wait_window || win_fail "no window for --window=$asked"
    win_wait_colour '#FFFFFF' "" 20 || win_fail "no menu in the window for --window=$asked"
    read -r x y w h < <(win_window_geometry)
    [ "${w}x$h" = "$wanted" ] || win_fail "--window=$asked opened ${w}x$h, not $wanted"
    echo "  --window=$asked opened ${w}x$h at $x,$y"
    win_pointer_into
    win_key Escape
    win_expect_exit 0
}

larger_than_the_screen() { opens_at 2000x1500 1024x768; }
within_the_screen() { opens_at 800x600 800x600; }

win_case larger_than_the_screen larger_than_the_screen
win_case within_the_screen within_the_screen
