#!/usr/bin/env bash
# The splash shows the red mark on black, then the title menu shows the red
# title and the white selected item; Escape then ends the program with 0.
# The two screenshots are kept in the build tree (window-shots/) to look at.
# From the game's calls of Allegro, as they were made: the splash fades in
# over 41 frames, holds the mark for a second, fades out over 41, then clears;
# and shutdown lets the screensaver go, then destroys the timer, the display,
# the event queue and the resources path, in that order.
source "$(dirname "$0")/lib.sh"

win_start_x 1024x768x24
win_start_game --call-log "$WIN_TMP/calls.log"
win_wait_window || win_fail "no game window"
win_pointer_into

# The left part of the screen holds the blossom during the splash and nothing
# in the menu, so red there means the splash is up.
WIN_FUZZ=30% win_wait_colour '#FF0000' 260x300+60+280 || win_fail "the splash never showed red"
win_last_frame "$WIN_TMP/splash.png"
win_wait_colour '#FFFFFF' || win_fail "the title menu never came up"
sleep 0.3
win_screenshot "$WIN_TMP/menu.png"
win_key Escape
win_expect_exit 0

# The splash's frames: each fade frame one tinted draw, a flip and a rest of a
# 60th of a second, its alpha stepped by 0.025 summed in double precision and
# kept as a float (so 41 frames a fade, each stopping just short of its end);
# the hold one untinted draw and a rest of a second; then one cleared frame.
# Everything before the title menu starts its timer is start-up and splash.
python3 - "$WIN_TMP/calls.log" <<'EOF' || win_fail "the splash or the shutdown is not as designed"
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
splash = calls[1:calls.index("start_timer")]
want = fade_in + ["bitmap", "flip", "rest 1"] + fade_out + ["flip"]
ok = calls[0] == "screensaver 1" and splash == want
if not ok:
    at = next((i for i, (a, b) in enumerate(zip(splash, want)) if a != b), min(len(splash), len(want)))
    print("splash: %d calls, designed %d; from call %d: %r, designed %r"
          % (len(splash), len(want), at, splash[at:at + 3], want[at:at + 3]))
else:
    print("splash: %d frames fading in, %d fading out" % (len(fade_in) // 3, len(fade_out) // 3))
shutdown = ["screensaver 0", "destroy_timer", "destroy_display", "destroy_event_queue", "destroy_path"]
if calls[-len(shutdown):] != shutdown or calls.count("screensaver 0") != 1:
    print("shutdown: %r, designed %r" % (calls[-len(shutdown):], shutdown))
    ok = False
sys.exit(0 if ok else 1)
EOF

shots="$PLUMRAE_BUILD_DIR/window-shots"
mkdir -p "$shots" && cp "$WIN_TMP/splash.png" "$WIN_TMP/menu.png" "$shots/"

# Splash: both glyphs red, no white anywhere, and the mark centred: the red's
# bounding box is as far from the left edge as from the right, and from top as bottom.
[ "$(win_count_colour "$WIN_TMP/splash.png" '#FFFFFF')" -eq 0 ] || win_fail "white on the splash"
read -r x y w h < <(WIN_FUZZ=60% win_colour_box "$WIN_TMP/splash.png" '#FF0000')
[ "$w" -gt 600 ] || win_fail "the mark is only $w pixels wide"
left=$x right=$((1024 - x - w)) top=$y bottom=$((768 - y - h))
[ $((left - right)) -le 60 ] && [ $((right - left)) -le 60 ] || win_fail "mark not centred: left $left, right $right"
[ $((top - bottom)) -le 60 ] && [ $((bottom - top)) -le 60 ] || win_fail "mark not centred: top $top, bottom $bottom"

# Menu: the red title centred near the top, the white selected item below it.
read -r x y w h < <(win_colour_box "$WIN_TMP/menu.png" '#FF0000')
[ "$w" -gt 150 ] || win_fail "no red title in the menu"
centre=$((x + w / 2))
[ "$centre" -gt 492 ] && [ "$centre" -lt 532 ] || win_fail "title centred at x=$centre"
# Top of the first line at y = 80 menu units, 128 pixels at this size.
[ "$y" -ge 128 ] && [ $((y + h)) -le 320 ] || win_fail "title at y=$y..$((y + h))"
read -r x y w h < <(win_colour_box "$WIN_TMP/menu.png" '#FFFFFF')
[ "$y" -ge 470 ] && [ "$w" -gt 0 ] || win_fail "selected item at y=$y"
echo "ok: splash then menu"
