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
#   game_play_through mouse|keys DEADLINE
#                             from a board: plays the game to its end (the screen no
#                             longer a board or a poem) by clicks or by keys, SECONDS
#                             at most until DEADLINE; sets GAME_LEVELS (" 0 1 2 3") and
#                             GAME_POEMS. Fails on boards out of order, a board with the
#                             wrong number of word tiles or read as walling one in, a
#                             poem that stays, keys that walk nothing. Hooks the caller
#                             may define: game_on_board LEVEL WORDS NEW (every board
#                             read, NEW 1 the first time; return 1 to look again),
#                             game_on_poem N LEFT RIGHT BOTTOM (each poem, before it is
#                             put away), game_walk_to X Y STEPS LEVEL (a click's walk;
#                             the default clicks, parks and waits: game_walk_by_click)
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
            game_walk_by_click "$e" "$f" "$g"
            ;;
        *) sleep 0.2 ;;
        esac
    done
    return 1
}

# The time a walk of n steps takes, and a little more: 11 ticks a step.
game_walk_time() {
    awk -v n="$1" 'BEGIN { print (n * 11 + 12) / 60 + 0.15 }'
}

# A click's walk: the pointer parked, where a click does nothing but close a
# poem. Not a wait to rely on: the board is not read while the character
# walks; a slower walk is found mid-step by the next look, which looks again.
game_walk_by_click() {
    win_click "$1" "$2"
    game_park
    sleep "$(game_walk_time "$3")"
}

# The key of a direction letter: arrows on even boards, W A S D on odd ones.
game_key_for() {
    local letter=$1 level=$2
    if [ $((level % 2)) -eq 0 ]; then
        case $letter in U) echo Up ;; D) echo Down ;; L) echo Left ;; R) echo Right ;; esac
    else
        case $letter in U) echo w ;; D) echo s ;; L) echo a ;; R) echo d ;; esac
    fi
}

# Walks a way of direction letters: a run of three or more held down until
# the last of its steps is under way (the step under way always finishes),
# any other cell a tap, sent once the step before it has ended. A key down
# from tick 0 walks on from tick 15, the key-repeat delay, a step every 11
# ticks: the last of n steps starts on tick 11 * n - 7.
game_walk_by_keys() {
    local way=$1 level=$2 run letter key
    while [ -n "$way" ]; do
        letter=${way:0:1}
        run=${way%%[!$letter]*}
        key=$(game_key_for "$letter" "$level")
        if [ ${#run} -ge 3 ]; then
            xdotool keydown "$key"
            sleep "$(awk -v n=${#run} 'BEGIN { print (11 * n - 7 + 4) / 60 }')"
            xdotool keyup "$key"
            sleep "$(awk 'BEGIN { print 11 / 60 + 0.1 }')"
        else
            run=$letter
            xdotool key "$key"
            sleep "$(awk 'BEGIN { print 11 / 60 + 0.06 }')"
        fi
        way=${way:${#run}}
    done
}

game_put_poem_away() {
    if [ "$1" = keys ]; then
        # Enter and Space take turns.
        if [ $((GAME_POEMS % 2)) -eq 1 ]; then win_key Return; else win_key space; fi
    else
        # The pointer is parked: this click closes the poem and nothing else.
        win_press
        win_release
    fi
}

game_play_through() {
    local mode=$1 deadline=$2 last_level=-1 stuck=0 still=0 at="" fresh=yes new
    local kind a b c d e f g h level words
    GAME_POEMS=0
    GAME_LEVELS=""
    [ "$mode" = keys ] && GAME_LOOK_EXTRA+=(--keys)
    while [ $SECONDS -lt "$deadline" ]; do
        [ -n "$fresh" ] || game_look
        fresh=""
        read -r kind a b c d e f g h <<<"$GAME_SEEN"
        case $kind in
        board)
            level=$a words=$b new=0
            if [ "$level" != "$last_level" ]; then
                [ "$level" -eq $((last_level + 1)) ] ||
                    game_fail "board $level came after board $last_level"
                [ "$words" -eq $((3 * (level + 1))) ] ||
                    game_fail "board $level shows $words word tiles, expected $((3 * (level + 1)))"
                GAME_LEVELS="$GAME_LEVELS $level"
                last_level=$level new=1
            fi
            if declare -F game_on_board >/dev/null && ! game_on_board "$level" "$words" "$new"; then
                continue
            fi
            [ "$e" != walled ] ||
                game_fail "board $level read as walling a word tile in, which the game never lays out: $GAME_SEEN"
            if [ "$e" = "-" ] || { [ "$mode" = keys ] && [ "$h" = "-" ]; }; then
                # Mid-step, or the character hidden under petals: look again.
                stuck=$((stuck + 1))
                [ $stuck -lt 40 ] || game_fail "the character is not found: $GAME_SEEN"
                sleep 0.2
                continue
            fi
            stuck=0
            if [ "$mode" = keys ]; then
                # The same cell and the same tiles again and again: the keys walk nothing.
                if [ "$at" = "$level $words $c $d" ]; then
                    still=$((still + 1))
                    [ $still -lt 5 ] || game_fail "the keys $h walked nothing from cell $c, $d"
                else
                    still=0
                fi
                at="$level $words $c $d"
                game_walk_by_keys "$h" "$level"
            elif declare -F game_walk_to >/dev/null; then
                game_walk_to "$e" "$f" "$g" "$level"
            else
                game_walk_by_click "$e" "$f" "$g"
            fi
            ;;
        poem)
            GAME_POEMS=$((GAME_POEMS + 1))
            if declare -F game_on_poem >/dev/null; then
                game_on_poem "$GAME_POEMS" "$a" "$b" "$c"
            fi
            game_put_poem_away "$mode"
            game_wait_while poem 10 || game_fail "poem $GAME_POEMS stayed after it was put away"
            fresh=yes
            ;;
        other)
            return 0
            ;;
        esac
    done
    game_fail "the game did not end in time ($GAME_POEMS poems, boards$GAME_LEVELS)"
}
