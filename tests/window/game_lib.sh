# Helpers of the real-window game tests, on top of lib.sh: source lib.sh first.
#
#   game_look                 screenshot and read it; sets GAME_SEEN to the reading
#                             of plumrae_game_driver ("board ...", "poem ...", "other")
#   game_use_area X Y W H [BEGAN_W BEGAN_H]
#                             the game's display lies at X Y, W x H on the screen, and
#                             began W x H (or BEGAN_W x BEGAN_H, when it has been
#                             resized since); by default it fills the screen
#   game_lit GEOMETRY         prints how many pixels of the last look's area are not black
#   game_fail MESSAGE         keeps the last look as window-failures/<test>.png in the
#                             build directory, then fails the test
#   game_save FILE.png        the screen of the last look as PNG
#   game_wait_for KIND [secs] read the screen until its first word is KIND
#   game_wait_while KIND [secs]  ... until it is no longer KIND
#   game_px VX VY             prints the screen pixel of a virtual point, as the
#                             game's own fit puts it (asked of the driver)
#   game_park                 moves the pointer below the board, clear of the exit
#                             button, where a click does nothing but close a poem
#   game_start_play           from the title menu: Enter, then wait for a board
#   game_reveal_poem [secs]   from a board: walk to word tiles until a poem shows,
#                             then park; fails on a board read as walling a tile in,
#                             which the game never lays out
#
# GAME_LOOK_EXTRA: more options for the driver's reading (--keys, --cells).
# Needs WIN_SCREEN_WIDTH/HEIGHT (win_start_x) and PLUMRAE_TEST_TOOLS or
# PLUMRAE_BUILD_DIR/tests holding plumrae_game_driver.

GAME_DRIVER=${PLUMRAE_TEST_TOOLS:-$PLUMRAE_BUILD_DIR/tests}/plumrae_game_driver
GAME_DATA=$PLUMRAE_BUILD_DIR/data
GAME_SEEN=""
GAME_SHOT="$WIN_TMP/look.xwd"
GAME_AREA=()
GAME_LOOK_EXTRA=()

[ -x "$GAME_DRIVER" ] || win_fail "no test driver at $GAME_DRIVER"

game_look() {
    local try
    # A dump taken while a window is being mapped or destroyed can come out
    # cut short; that only means "look again".
    for try in 1 2 3 4 5; do
        if xwd -root -silent >"$GAME_SHOT" 2>/dev/null &&
            GAME_SEEN=$("$GAME_DRIVER" "$GAME_SHOT" "$GAME_DATA" "${GAME_AREA[@]}" \
                "${GAME_LOOK_EXTRA[@]}" 2>/dev/null); then
            return 0
        fi
        sleep 0.2
    done
    win_fail "the driver could not read the screen: $("$GAME_DRIVER" "$GAME_SHOT" "$GAME_DATA" \
        "${GAME_AREA[@]}" "${GAME_LOOK_EXTRA[@]}" 2>&1)"
}

game_use_area() {
    GAME_AREA=(--area "$1" "$2" "$3" "$4")
    [ $# -ge 6 ] && GAME_AREA+=(--began "$5" "$6")
    return 0
}

game_lit() {
    convert "xwd:$GAME_SHOT" -crop "$1" +repage -alpha off -fill white +opaque black \
        -format '%[fx:int(mean*w*h+0.5)]' info:
}

game_fail() {
    local dir="$PLUMRAE_BUILD_DIR/window-failures"
    if [ -s "$GAME_SHOT" ] && mkdir -p "$dir"; then
        game_save "$dir/$(basename "$0" .sh).png" && echo "last screen: $dir/$(basename "$0" .sh).png" >&2
    fi
    win_fail "$@"
}

game_save() { convert "xwd:$GAME_SHOT" "$1"; }

game_wait_for() {
    local kind=$1 secs=${2:-20}
    local end=$((SECONDS + secs))
    while [ $SECONDS -lt "$end" ]; do
        win_game_running || return 1
        game_look
        [ "${GAME_SEEN%% *}" = "$kind" ] && return 0
        sleep 0.2
    done
    return 1
}

game_wait_while() {
    local kind=$1 secs=${2:-20}
    local end=$((SECONDS + secs))
    while [ $SECONDS -lt "$end" ]; do
        win_game_running || return 1
        game_look
        [ "${GAME_SEEN%% *}" != "$kind" ] && return 0
        sleep 0.1
    done
    return 1
}

# The game's own fit, refitted as the game does when its display has been resized.
game_px() {
    local area=("${GAME_AREA[@]}")
    [ ${#area[@]} -gt 0 ] || area=(--area 0 0 "$WIN_SCREEN_WIDTH" "$WIN_SCREEN_HEIGHT")
    "$GAME_DRIVER" --point "$1" "$2" "${area[@]}"
}

game_park() {
    local x y
    read -r x y < <(game_px 320 462)
    win_move "$x" "$y"
}

game_start_play() {
    win_key Return
    game_park
    game_wait_for board 30
}

game_reveal_poem() {
    local secs=${1:-90} kind a b c d e f g
    local end=$((SECONDS + secs))
    while [ $SECONDS -lt "$end" ]; do
        win_game_running || return 1
        game_look
        read -r kind a b c d e f g _ <<<"$GAME_SEEN"
        case $kind in
        poem)
            game_park
            return 0
            ;;
        board)
            [ "$e" != walled ] || return 1
            if [ "$e" = "-" ]; then
                sleep 0.2 # mid-step, or the character under petals
                continue
            fi
            win_click "$e" "$f"
            game_park
            # A step is 11 ticks of 1/60 s. Not a wait to rely on: the board
            # is not read while the character walks; a slower walk is found
            # mid-step by the next look, which then looks again.
            sleep "$(awk -v n="$g" 'BEGIN { print (n * 11 + 12) / 60 + 0.15 }')"
            ;;
        *) sleep 0.2 ;;
        esac
    done
    return 1
}
