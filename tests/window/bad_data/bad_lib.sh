# Helpers of the bad-data tests (tests/window/test_bad_*.sh): source lib.sh and
# game_lib.sh first, then this file.
#
# Every case runs the game from a copy of its own: a binary and a data
# directory under WIN_TMP, one file of which the case breaks. The big inputs
# (a 10 MB line, 100,000 poems, a 16384 x 16384 image) are made here at run
# time, never kept in the sources.
#
# Cases run through lib.sh's win_case, each passing or failing on its own
# under its name. A file the game reads afresh at every Play is broken while
# the title menu is up, so the cases of one such file share one game process
# (bad_share_launch, bad_run_play_cases); a fault that stops the start, or a
# case whose process state matters, starts a game of its own inside its case.
#
#   bad_start_x                    the tests' X server, 640 x 480, with a window manager
#   bad_make_dir NAME              copy the binary and all the data to WIN_TMP/NAME;
#                                  sets BAD_DIR, BAD_BIN, BAD_DATA
#   bad_start_to_menu CASE         start BAD_BIN and wait for the title menu
#   bad_wait_menu [secs]           wait until the screen shows the title menu
#   bad_share_launch [OPTION...]   start BAD_BIN (with win_start_game's OPTIONs) for the
#                                  cases that follow, and wait for the title menu; a
#                                  launch that fails ends no case but those that need it
#                                  (bad_need_menu). Until bad_end_shared, a failed case
#                                  ends this game, runs BAD_RESET (a function that puts
#                                  the data back, if set) and launches afresh
#   bad_need_menu CASE             in a case of a shared launch: fail unless it came up
#   bad_end_shared                 end the shared game if it still runs (its last case
#                                  was not picked); no restart after this
#   bad_any_wanted CASE...         true if WIN_CASES picks any of the cases
#   bad_stderr_mark                remember how much the game has said on stderr
#   bad_stderr_since_mark          print what it said after the mark
#   bad_expect_report CASE HEADING FILE
#                                  an "Error" box shows and is dismissed, and stderr
#                                  gained the line "plumrae: HEADING: ..." naming FILE
#   bad_play_refused CASE FILE [REASON]
#                                  Play: the game tells why it cannot start (box and
#                                  stderr naming FILE, and saying REASON if given) and
#                                  the title menu comes back; prints the time from the
#                                  Return to the box as a figure
#   bad_play_runs CASE             Play: a board comes up (the time from the Return to
#                                  the screenshot that shows it is printed as a figure);
#                                  Escape brings the menu back
#   bad_check_memory CASE          fail if the game's peak resident memory (VmHWM) has
#                                  reached BAD_MEMORY_LIMIT_MB (not judged in a
#                                  sanitized build, whose shadow memory counts too)
#   bad_memory_so_far CASE         bad_check_memory, then the peak printed as a figure
#   bad_nobody_wrapper             write a script that runs BAD_BIN as user 65534 (root reads
#                                  any file whatever its mode); prints its path
#   bad_quit CASE                  Escape in the menu: status 0
#   bad_quit_shared                a case's function: Escape in the menu of the shared
#                                  game (win_case ... --ends 0 reads the status)
#   bad_ok CASE                    print the case as passed
#   bad_run_play_cases FILE TABLE  the cases of a table of FILE broken at Play, in one
#                                  shared game (see there)
#
# Peak memory in a shared game. VmHWM is the process's own peak: read after a
# case, it covers that case and every case the process ran before it. So the
# limit still binds every case (none of them may have taken the process over
# it), and the figure printed after a case is the peak so far.
#
# The first Return after an error box must start Play: a press the game does
# not take fails the test.
#
# Screens are read with game_lib's driver: the menu is the screen that is
# neither a board nor a poem and shows the menu's white item and red title.

BAD_DIR=""
BAD_BIN=""
BAD_DATA=""
BAD_MARK=0
BAD_BOX_SEEN_MS=0
BAD_MEMORY_LIMIT_MB=300

# A window manager, as on a player's desktop, answers the full-screen request
# of each start at once; with none, the library waits a second for the answer.
bad_start_x() {
    win_start_x 640x480x24
    win_start_wm
}

bad_make_dir() {
    BAD_DIR="$WIN_TMP/$1"
    BAD_BIN=$(win_copy_binary "$BAD_DIR")
    BAD_DATA="$BAD_DIR/data"
    win_copy_data "$BAD_DATA"
}

# A look of its own that never fails the test: a dump taken while a box is
# being destroyed can come out unreadable, which only means "look again". One
# process a look (the driver, which also finds the colours), as the waits
# look several times a second while games start on a busy machine.
bad_is_menu() {
    local shot="$WIN_TMP/bad_look.xwd" seen
    xwd -root -silent >"$shot" 2>/dev/null || return 1
    seen=$("$GAME_DRIVER" "$shot" "$GAME_DATA" --menu 2>/dev/null) || return 1
    [ "$seen" = menu ]
}

bad_wait_menu() {
    local secs=${1:-30}
    local end=$((SECONDS + secs))
    while [ $SECONDS -lt "$end" ]; do
        win_game_running || return 1
        bad_is_menu && return 0
        sleep 0.2
    done
    return 1
}

bad_start_to_menu() {
    win_start_game "$BAD_BIN"
    win_wait_window || win_fail "$1: no game window"
    # Clear of the menu's items, so hovering never changes the selection.
    win_pointer_into 5 5
    bad_wait_menu || win_fail "$1: the title menu never came up"
}

BAD_SHARED_OPTIONS=()
BAD_SHARING=""
BAD_LAUNCH_FAULT=""
BAD_RESET=""

bad_share_launch() {
    BAD_SHARED_OPTIONS=("$@")
    BAD_SHARING=1
    BAD_LAUNCH_FAULT=""
    local t0
    t0=$(bad_now_ms)
    win_start_game "$@" "$BAD_BIN"
    if ! win_wait_window; then
        BAD_LAUNCH_FAULT="no game window"
        return
    fi
    win_pointer_into 5 5
    if bad_wait_menu; then
        echo "figure: a shared game: start to the title menu at most $(($(bad_now_ms) - t0)) ms"
    else
        BAD_LAUNCH_FAULT="the title menu never came up"
    fi
}

bad_need_menu() {
    [ -z "$BAD_LAUNCH_FAULT" ] || win_fail "$1: the shared game failed to start: $BAD_LAUNCH_FAULT"
    win_game_running || win_fail "$1: the shared game is no longer running"
}

bad_end_game() {
    if win_game_running; then
        kill "$GAME_PID" 2>/dev/null
    fi
    [ -z "$GAME_PID" ] || wait "$GAME_PID" 2>/dev/null
    GAME_PID=""
}

# lib.sh runs this after a failed case.
win_case_restart() {
    [ -n "$BAD_SHARING" ] || return 0
    bad_end_game
    [ -z "$BAD_RESET" ] || "$BAD_RESET"
    bad_share_launch "${BAD_SHARED_OPTIONS[@]}"
}

bad_end_shared() {
    [ -n "$BAD_SHARING" ] && bad_end_game
    BAD_SHARING=""
    BAD_RESET=""
}

bad_any_wanted() {
    local name
    for name in "$@"; do
        win_case_wanted "$name" && return 0
    done
    return 1
}

# lib.sh's win_dismiss_error_box, and then a wait until that very box is
# gone: keys sent while it is still mapped would go to it, not the game.
bad_dismiss_error_box() {
    local secs=${1:-30} id=""
    local end=$((SECONDS + secs))
    while [ -z "$id" ]; do
        [ $SECONDS -lt $end ] || return 1
        id=$(xdotool search --onlyvisible --name '^Error$' 2>/dev/null | head -n1)
        [ -n "$id" ] || sleep 0.1
    done
    BAD_BOX_SEEN_MS=$(bad_now_ms)
    win_send_close "$id"
    end=$((SECONDS + 10))
    while xdotool search --onlyvisible --name '^Error$' 2>/dev/null | grep -qx "$id"; do
        [ $SECONDS -lt $end ] || return 1
        sleep 0.1
    done
}

bad_stderr_mark() { BAD_MARK=$(wc -l <"$GAME_STDERR"); }
bad_stderr_since_mark() { tail -n +$((BAD_MARK + 1)) "$GAME_STDERR"; }

bad_expect_report() {
    local name=$1 heading=$2 file=$3
    bad_dismiss_error_box 30 || win_fail "$name: no \"Error\" box, or it stayed after its close request"
    # The line is written before the box shows; give the pipe a moment all the same.
    local end=$((SECONDS + 5))
    while ! bad_stderr_since_mark | grep -qF "plumrae: $heading: "; do
        [ $SECONDS -lt $end ] || win_fail "$name: no \"plumrae: $heading:\" line on stderr"
        sleep 0.1
    done
    bad_stderr_since_mark | grep "plumrae: $heading: " | grep -qF "$file" ||
        win_fail "$name: the stderr line does not name $file: $(bad_stderr_since_mark)"
    echo "  $name: $(bad_stderr_since_mark | grep "plumrae: $heading: " | head -n1 | cut -c1-200)"
}

# Return in the menu, which must be taken: the menu gives way to a box or to
# the game. Bounded well above a slow start of a game on a busy machine.
bad_press_play() {
    win_key Return
    local end=$((SECONDS + 20))
    while [ $SECONDS -lt $end ]; do
        xdotool search --onlyvisible --name '^Error$' >/dev/null 2>&1 && return 0
        bad_is_menu || return 0
        sleep 0.2
    done
    win_fail "Return in the title menu was not taken (the first press after an error box must be)"
}

bad_play_refused() {
    local name=$1 file=$2 reason=${3:-} t0
    bad_stderr_mark
    t0=$(bad_now_ms)
    bad_press_play
    bad_expect_report "$name" "Cannot start the game" "$file"
    echo "  figure: $name: Play to the box $((BAD_BOX_SEEN_MS - t0)) ms"
    if [ -n "$reason" ]; then
        bad_stderr_since_mark | grep "plumrae: Cannot start the game: " | grep -qF "$reason" ||
            win_fail "$name: the message does not say \"$reason\": $(bad_stderr_since_mark)"
    fi
    bad_wait_menu || win_fail "$name: the title menu did not come back"
}

bad_peak_kb() { sed -n 's/^VmHWM:[[:space:]]*\([0-9]*\) kB$/\1/p' "/proc/$GAME_PID/status" 2>/dev/null; }

bad_check_memory() {
    local name=$1 kb
    kb=$(bad_peak_kb)
    [ -n "$kb" ] || return 0
    ldd "$BAD_BIN" 2>/dev/null | grep -q libasan && return 0
    [ "$kb" -lt $((BAD_MEMORY_LIMIT_MB * 1024)) ] ||
        win_fail "$name: the game's peak resident memory reached $((kb / 1024)) MB (limit $BAD_MEMORY_LIMIT_MB MB)"
}

bad_memory_so_far() {
    bad_check_memory "$1"
    echo "  figure: $1: peak resident memory so far $(($(bad_peak_kb) / 1024)) MB"
}

bad_play_runs() {
    local name=$1 t0
    bad_stderr_mark
    t0=$(bad_now_ms)
    bad_press_play
    game_park
    game_wait_for board 60 || win_fail "$name: Play did not show a board"
    echo "  figure: $name: Play to the board at most $(($(bad_now_ms) - t0)) ms"
    # libpng warns of a damaged optional chunk that it skips; the game says nothing.
    local said
    said=$(bad_stderr_since_mark | grep -v '^libpng warning: ')
    [ -z "$said" ] || win_fail "$name: unexpected stderr: $said"
    win_pointer_into 5 5
    win_key Escape
    bad_wait_menu || win_fail "$name: Escape did not bring the title menu back"
}

bad_nobody_wrapper() {
    chmod 711 "$WIN_TMP"
    chmod 755 "$BAD_DIR"
    # The leak checker of a sanitized build cannot stop the threads of a
    # process that changed its user; the runs as root check for leaks.
    cat >"$BAD_DIR/as_nobody" <<EOF
#!/bin/sh
export HOME="$BAD_DIR" ASAN_OPTIONS="\${ASAN_OPTIONS:-}:detect_leaks=0"
exec setpriv --reuid=65534 --regid=65534 --clear-groups "$BAD_BIN"
EOF
    chmod 755 "$BAD_DIR/as_nobody"
    echo "$BAD_DIR/as_nobody"
}

bad_quit() {
    win_key Escape
    win_expect_exit 0
}

bad_quit_shared() {
    bad_need_menu quit
    win_key Escape
}

bad_ok() { echo "ok: $1"; }

# From a board: walk to word tiles until a poem is revealed (the third tile of
# poem 0 on board 0). Returns 1 if no poem shows within secs.
bad_reveal_poem() { game_reveal_poem "${1:-90}"; }

bad_now_ms() { echo $(($(date +%s%N) / 1000000)); }

# One game process through a table of "name | maker | refused or runs |
# reason" rows of FILE, each row a case: the case puts the shipped data back
# (BAD_RESET, which the script sets), breaks FILE with its maker while the
# title menu is up, presses Play and expects the game to refuse it (a box
# naming FILE and saying the reason, if one is given, then the menu again) or
# to run. The peak resident memory is checked after every case and printed at
# the end. The game is left in the menu for the script's next cases.
bad_run_play_cases() {
    BAD_TABLE_FILE=$1
    local rows row name maker names=()
    mapfile -t rows <<<"$2"
    for row in "${rows[@]}"; do
        IFS='|' read -r name _ <<<"$row"
        name=$(echo $name)
        [ -z "$name" ] || names+=("$name")
    done
    bad_any_wanted "${names[@]}" || return 0
    bad_share_launch
    for row in "${rows[@]}"; do
        IFS='|' read -r name maker BAD_ROW_OUTCOME BAD_ROW_REASON <<<"$row"
        name=$(echo $name)
        [ -n "$name" ] || continue
        BAD_ROW_NAME=$name
        BAD_ROW_MAKER=$(echo $maker)
        BAD_ROW_OUTCOME=$(echo $BAD_ROW_OUTCOME)
        BAD_ROW_REASON=$(echo "$BAD_ROW_REASON" | sed 's/^ *//; s/ *$//')
        win_case "$name" bad_play_row
    done
    win_game_running &&
        echo "figure: peak resident memory of the game through the $BAD_TABLE_FILE table: $(($(bad_peak_kb) / 1024)) MB"
    return 0
}

# One row of bad_run_play_cases, in its case's subshell.
bad_play_row() {
    bad_need_menu "$BAD_ROW_NAME"
    "$BAD_RESET"
    # A maker must not read the case's standard input.
    $BAD_ROW_MAKER </dev/null || win_fail "$BAD_ROW_NAME: could not make the file ($BAD_ROW_MAKER)"
    case $BAD_ROW_OUTCOME in
    refused) bad_play_refused "$BAD_ROW_NAME" "$BAD_TABLE_FILE" "$BAD_ROW_REASON" ;;
    runs) bad_play_runs "$BAD_ROW_NAME" ;;
    *) win_fail "$BAD_ROW_NAME: no outcome \"$BAD_ROW_OUTCOME\" in the table" ;;
    esac
    bad_memory_so_far "$BAD_ROW_NAME"
}
