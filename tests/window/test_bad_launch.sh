#!/usr/bin/env bash
# Launches out of the ordinary. With standard error closed (plumrae 2>&-),
# descriptor 2 is /dev/null in the game, not its X connection, so a Play that
# fails shows its box and the menu comes back. With a HOME and a TMPDIR of the
# test's own and no sound server, a whole run (menu, a game, Escape, Quit)
# leaves both empty: sound is not started where starting it would write files.
# With the clock reading 0 (the fixed-time library set to 0), Play brings a
# board. Its peak memory is checked after each.
#
# Each row is a game of its own, as each is about the state the process is
# started in (its descriptors, its environment, its clock), which no other
# row may share. Each row is a case that passes or fails on its own: bash
# test_bad_launch.sh [CASE...], or WIN_CASES="CASE..." ctest -R
# window_bad_launch.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/game_lib.sh"
source "$(dirname "$0")/bad_data/bad_lib.sh"
[ $# -eq 0 ] || WIN_CASES="$*"

# The game started with descriptor 2 closed, standard output to /dev/null.
start_without_stderr() {
    (cd "$WIN_TMP" && exec "$BAD_BIN" 2>&-) >/dev/null &
    GAME_PID=$!
    WIN_PIDS+=("$GAME_PID")
}

stderr_closed() {
    local name=$1 t0
    mv "$BAD_DATA/haiku.txt" "$BAD_DIR/haiku.txt"
    start_without_stderr
    win_wait_window || win_fail "$name: no game window"
    win_pointer_into 5 5
    bad_wait_menu || win_fail "$name: the title menu never came up"
    [ "$(readlink "/proc/$GAME_PID/fd/2")" = /dev/null ] ||
        win_fail "$name: descriptor 2 is $(readlink "/proc/$GAME_PID/fd/2"), not /dev/null"
    # Play fails: the message goes to descriptor 2 and the box shows; the
    # menu must then answer again, twice.
    for try in 1 2; do
        t0=$(bad_now_ms)
        bad_press_play
        bad_dismiss_error_box 30 || win_fail "$name: no \"Error\" box at Play $try"
        echo "  figure: $name: Play to the box $((BAD_BOX_SEEN_MS - t0)) ms"
        bad_wait_menu || win_fail "$name: the menu did not come back after the box"
    done
    bad_check_memory "$name"
    echo "figure: $name: peak resident memory $(($(bad_peak_kb) / 1024)) MB"
    bad_quit
    echo "  $name: descriptor 2 on /dev/null, the box shown twice, status 0"
}

# HOME and TMPDIR of the test's own, empty, and no sound server to be found
# (XDG_RUNTIME_DIR and PULSE_SERVER unset). Mesa's shader cache, the OpenGL
# driver's own, is put apart in XDG_CACHE_HOME.
no_files_written() {
    local name=$1 home="$BAD_DIR/home" tmp="$BAD_DIR/tmp" left
    mkdir -p "$home" "$tmp"
    cat >"$BAD_DIR/watched" <<EOS
#!/bin/sh
unset XDG_RUNTIME_DIR PULSE_SERVER
export HOME="$home" TMPDIR="$tmp" XDG_CACHE_HOME="$BAD_DIR/cache"
exec "$BAD_BIN"
EOS
    chmod 755 "$BAD_DIR/watched"
    BAD_BIN="$BAD_DIR/watched" bad_start_to_menu "$name"
    bad_play_runs "$name"
    bad_check_memory "$name"
    echo "figure: $name: peak resident memory $(($(bad_peak_kb) / 1024)) MB"
    bad_quit
    left=$(cd "$BAD_DIR" && find home tmp -mindepth 1)
    [ -z "$left" ] || win_fail "$name: the game wrote into HOME or TMPDIR: $left"
    echo "  $name: HOME and TMPDIR left empty"
}

# The clock reads 0: the generator must still draw, and Play bring a board.
clock_at_zero() {
    local name=$1
    : >"$GAME_STDERR"
    win_start_game --fixed-time 0 "$BAD_BIN"
    win_wait_window || win_fail "$name: no game window"
    win_pointer_into 5 5
    bad_wait_menu || win_fail "$name: the title menu never came up"
    bad_play_runs "$name"
    bad_check_memory "$name"
    echo "figure: $name: peak resident memory $(($(bad_peak_kb) / 1024)) MB"
    bad_quit
    echo "  $name: a board at Play, status 0"
}

# case             | what is done
CASES="
stderr_closed      | stderr_closed
no_files_written   | no_files_written
clock_at_zero      | clock_at_zero
"

# One row, in its case's subshell.
launch_row() {
    bad_make_dir "$ROW_NAME"
    : >"$GAME_STDERR"
    $ROW_ACTION "$ROW_NAME"
}

bad_start_x
while IFS='|' read -r ROW_NAME ROW_ACTION; do
    ROW_NAME=$(echo $ROW_NAME) ROW_ACTION=$(echo $ROW_ACTION)
    [ -n "$ROW_NAME" ] || continue
    win_case "$ROW_NAME" launch_row </dev/null
done <<<"$CASES"
