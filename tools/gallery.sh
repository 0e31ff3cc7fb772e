#!/usr/bin/env bash
# Plays the real game under Xvfb at 1920x1080 with the seed clock fixed and
# saves a screenshot of every screen a player meets, for the README and for
# looking at after any change to the art or the font:
#
#   splash.png          the logo fading in (any frame between black and full red)
#   menu-play.png       the title menu with Play hovered
#   menu-quit.png       ... with Quit hovered
#   board-16x9.png      the first board, spring, as the game starts
#   board-summer.png    the first look at boards 1, 2 and 3
#   board-autumn.png
#   board-winter.png
#   exit-lit.png        the first board with the pointer on the exit button
#   walking.png         the character between two cells, the pointer's cell outlined
#   pile.png            two words in the pile on the autumn board
#   poem-english.png    the first poem revealed (the first board holds one, in English)
#   poem-japanese.png   of the Japanese poems revealed, the one whose widest verse is
#                       the narrowest (with the shipped poems, 雪の町)
#   contact-sheet.png   every poem of the shipped collection at a glance, as the
#                       collection checker's --preview draws it
#   window.png          the whole screen with the game in a 1280 x 720 window
#                       (plumrae --window=1280x720) under openbox, on its first board
#
#   tools/gallery.sh [OUTPUT_DIR]      (default docs/screenshots; build/ must be built)
#   PLUMRAE_BUILD_DIR=other-build tools/gallery.sh
#
# The seed is fixed, so the splash, the menu and the first board come out the
# same every run. Later boards draw from the generator the particles share, so
# they depend on the tick they are made at and may differ from run to run, as
# in the playthrough test. A tool, not a test: it fails only when it cannot get
# a screen it needs.
set -u

ROOT=$(cd "$(dirname "$0")/.." && pwd)
OUT=$(realpath -m "${1:-$ROOT/docs/screenshots}")
export PLUMRAE_BUILD_DIR=$(realpath "${PLUMRAE_BUILD_DIR:-$ROOT/build}")
export PLUMRAE_BIN=$PLUMRAE_BUILD_DIR/plumrae
export PLUMRAE_FIXED_TIME=$PLUMRAE_BUILD_DIR/tests/libplumrae_fixed_time.so
export PLUMRAE_TEST_TOOLS=$PLUMRAE_BUILD_DIR/tests
for need in "$PLUMRAE_BIN" "$PLUMRAE_FIXED_TIME" "$PLUMRAE_TEST_TOOLS/plumrae_game_driver"; do
    [ -e "$need" ] || {
        echo "missing $need: build the game and its tests first" >&2
        exit 1
    }
done
source "$ROOT/tests/window/lib.sh"
source "$ROOT/tests/window/game_lib.sh"
mkdir -p "$OUT"

SEASONS=(spring summer autumn winter)

save() {
    game_save "$OUT/$1"
    echo "saved $1"
}

# A virtual rectangle (x y w h) as an ImageMagick geometry in screen pixels.
px_geometry() {
    local x0 y0 x1 y1
    read -r x0 y0 < <(game_px "$1" "$2")
    read -r x1 y1 < <(game_px $(($1 + $3)) $(($2 + $4)))
    echo "$((x1 - x0))x$((y1 - y0))+$x0+$y0"
}

# The splash fades the mark in over some 40 frames: read the top petal until
# it is neither black nor full red.
shoot_splash() {
    local frame="$WIN_TMP/splash.xwd" red end=$((SECONDS + 30))
    # The top petal's middle: logo (59, 28) at 1920 / 207 pixels a unit, the
    # canvas 4 pixels down.
    while [ $SECONDS -lt $end ]; do
        xwd -root -silent >"$frame" || continue
        red=$(convert "xwd:$frame" -crop 1x1+547+264 +repage -format '%[fx:int(255*r+0.5)]' info:)
        if [ "$red" -ge 60 ] && [ "$red" -le 200 ]; then
            convert "xwd:$frame" "$OUT/splash.png"
            echo "saved splash.png (red $red)"
            return 0
        fi
    done
    win_fail "never caught the splash mid-fade"
}

shoot_menu() {
    win_wait_colour '#FFFFFF' || win_fail "the title menu never came up"
    sleep 0.3
    win_screenshot "$WIN_TMP/menu.png"
    local x y w h item colour
    for item in play quit; do
        colour='#FFFFFF'
        [ $item = quit ] && colour='#808080'
        read -r x y w h < <(win_colour_box "$WIN_TMP/menu.png" "$colour")
        win_move $((x + w / 2)) $((y + h / 2))
        win_wait_colour '#000080' "" 5 || win_fail "no hover box on $item"
        sleep 0.3
        win_screenshot "$OUT/menu-$item.png"
        echo "saved menu-$item.png"
    done
    # Quit is selected now: off the items, Up selects Play again for Enter.
    win_move 100 100
    sleep 0.2
    win_key Up
    sleep 0.2
}

shoot_exit_lit() {
    local x y
    read -r x y < <(game_px 35 445)
    win_move "$x" "$y"
    sleep 0.5
    game_look
    save exit-lit.png
    game_park
    sleep 0.3
}

# The widest verse of a poem screen in virtual units: Japanese verses of the
# shipped poems are narrower than 280, English ones wider.
widest_verse() {
    local shot="$WIN_TMP/poem.png" top widest=0 w
    game_save "$shot"
    for top in 157 190 223; do
        w=$(convert "$shot" -crop "$(px_geometry 0 $top 2000 30)" +repage -alpha off \
            -fill black +opaque white -trim -format '%w' info: 2>/dev/null)
        [ "${w:-0}" -gt "$widest" ] && widest=$w
    done
    awk -v w="$widest" -v s="$(game_px 1000 0 | cut -d' ' -f1)" 'BEGIN { print int(w * 1000 / s) }'
}

shoot_poem() {
    local widest
    widest=$(widest_verse)
    if [ "$widest" -ge 280 ]; then
        [ -f "$WIN_TMP/english" ] && return
        touch "$WIN_TMP/english"
        save poem-english.png
    elif [ "$widest" -lt "$(cat "$WIN_TMP/japanese" 2>/dev/null || echo 9999)" ]; then
        echo "$widest" >"$WIN_TMP/japanese"
        save poem-japanese.png
    fi
}

# The hooks of the shared playthrough (tests/window/game_lib.sh): a shot of
# each board as it first shows (on the first, the exit button lit too, then
# a fresh look), the pile, a walk caught mid-step, and the poems.
game_on_board() {
    local level=$1 words=$2 new=$3
    if [ "$new" -eq 1 ] && [ "$level" -eq 0 ]; then
        save board-16x9.png
        shoot_exit_lit
        return 1
    fi
    [ "$new" -eq 1 ] && save "board-${SEASONS[$level]}.png"
    if [ "$level" -eq 2 ] && [ "$words" -eq 7 ] && [ ! -f "$WIN_TMP/pile-taken" ]; then
        save pile.png
        touch "$WIN_TMP/pile-taken"
    fi
    return 0
}

# The first walk of three steps or more on a later board: the pointer stays on
# the cell it goes to, which the game outlines.
game_walk_to() {
    local x=$1 y=$2 steps=$3 level=$4 end k p
    if [ -f "$WIN_TMP/walked" ] || [ "$level" -eq 0 ] || [ "$steps" -lt 3 ]; then
        game_walk_by_click "$x" "$y" "$steps"
        return
    fi
    win_click "$x" "$y"
    win_move "$x" "$y"
    end=$((SECONDS + 5))
    while [ $SECONDS -lt $end ]; do
        game_look
        read -r k _ _ _ _ p _ <<<"$GAME_SEEN"
        if [ "$k" = board ] && [ "$p" = "-" ]; then
            save walking.png
            break
        fi
    done
    touch "$WIN_TMP/walked"
    game_park
    sleep "$(game_walk_time "$steps")"
}

game_on_poem() { shoot_poem; }

win_start_x 1920x1080x24
win_start_game --fixed-time 1700000000
win_wait_window || win_fail "no game window"
win_pointer_into 100 100
shoot_splash
shoot_menu
game_start_play || game_fail "Play did not show a board"
game_play_through mouse $((SECONDS + 900))
win_wait_colour '#FFFFFF' '' 10 || win_fail "no title menu after the game"
win_key Down Return
win_expect_exit 0
"$PLUMRAE_BUILD_DIR/checker/plumrae-check-poems" --preview "$WIN_TMP/preview" "$ROOT/data/haiku.txt" >/dev/null ||
    win_fail "the checker drew no preview of the shipped collection"
cp "$WIN_TMP/preview/contact-sheet.png" "$OUT/contact-sheet.png" && echo "saved contact-sheet.png"

# The game in a window, under a window manager that frames it.
shoot_window() {
    win_start_wm
    win_start_game --fixed-time 1700000000 --arg --window=1280x720
    win_wait_window || win_fail "no game window"
    local x y w h
    read -r x y w h < <(win_window_geometry)
    game_use_area "$x" "$y" "$w" "$h"
    win_move $((x + w / 2)) $((y + h / 2))
    win_wait_colour '#FFFFFF' "${w}x$h+$x+$y" || win_fail "the title menu never came up in the window"
    win_key Return
    game_park
    game_wait_for board 30 || game_fail "no board in the window"
    save window.png
    win_key Escape
    win_wait_colour '#FFFFFF' "${w}x$h+$x+$y" 10 || win_fail "no title menu after the game"
    win_key Down Return
    win_expect_exit 0
}
shoot_window
echo "gallery written to $OUT"
