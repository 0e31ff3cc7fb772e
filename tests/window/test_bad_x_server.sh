#!/usr/bin/env bash
# The X server goes away under the game, as at a logout or when the server
# dies: in the title menu and in a game, three times each, the server ended by
# SIGTERM or SIGKILL in turn, and once while an error box is up.
# Every time the game ends on its own within 20 s, with status 1 (never a
# signal) and the line "plumrae: Display lost: ..." on stderr. Each trial has
# an X server of its own, stopped by its pid; the time from the kill to the
# game's end is printed as a figure.
# One more trial makes the lost connection meet a write first, as it may on
# a loaded machine: the game talks to its server through x_proxy.py, which
# stops reading from it, so the game's next request fails with EPIPE. SIGPIPE
# is ignored (its disposition is read from /proc first), so that too ends in
# status 1 and the line, never in death by the signal (status 141).
#
# Every trial is a game of its own, as each ends its game with its X server.
# Each trial is a case that passes or fails on its own, and runs in a
# subshell that ends what it started and left running: bash
# test_bad_x_server.sh [CASE...], or WIN_CASES="CASE..." ctest -R
# window_bad_x_server.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/game_lib.sh"
source "$(dirname "$0")/bad_data/bad_lib.sh"
[ $# -eq 0 ] || WIN_CASES="$*"

# trial NAME WHERE SIGNAL: a fresh X server and game, brought to WHERE
# (splash, menu or game), then the server killed with SIGNAL.
trial() {
    local name=$1 where=$2 signal=$3 x_pid t0 status elapsed
    # The poems a failed box trial left aside are put back.
    [ ! -e "$BAD_DIR/haiku.txt" ] || mv "$BAD_DIR/haiku.txt" "$BAD_DATA/haiku.txt"
    rm -f "$WIN_TMP/displayfd"
    win_start_x 640x480x24
    x_pid=${WIN_PIDS[${#WIN_PIDS[@]} - 1]}
    win_start_wm
    : >"$GAME_STDERR"
    win_start_game --fixed-time 1700000000 "$BAD_BIN"
    win_wait_window || win_fail "$name: no game window"
    win_pointer_into 5 5
    case $where in
    splash) win_wait_splash || win_fail "$name: the splash never showed" ;;
    menu) bad_wait_menu || win_fail "$name: the title menu never came up" ;;
    game)
        bad_wait_menu || win_fail "$name: the title menu never came up"
        win_key Return
        game_park
        game_wait_for board 60 || win_fail "$name: Play did not show a board"
        ;;
    box)
        # GTK puts in a handler of its own for the box, which says nothing.
        bad_wait_menu || win_fail "$name: the title menu never came up"
        mv "$BAD_DATA/haiku.txt" "$BAD_DIR/haiku.txt"
        win_key Return
        local end=$((SECONDS + 30))
        until xdotool search --onlyvisible --name '^Error$' >/dev/null 2>&1; do
            [ $SECONDS -lt $end ] || win_fail "$name: no error box"
            sleep 0.1
        done
        mv "$BAD_DIR/haiku.txt" "$BAD_DATA/haiku.txt"
        ;;
    esac
    t0=$(bad_now_ms)
    kill -"$signal" "$x_pid"
    status=0
    win_wait_exit 20 || status=$?
    elapsed=$(($(bad_now_ms) - t0))
    wait "$x_pid" 2>/dev/null || true
    [ "$status" -ne 124 ] || win_fail "$name: the game still ran 20 s after its X server was killed"
    [ "$status" -eq 1 ] || win_fail "$name: status $status, expected 1 (above 128 is a signal)"
    grep -q '^plumrae: Display lost: ' "$GAME_STDERR" ||
        win_fail "$name: no \"plumrae: Display lost:\" line on stderr"
    echo "figure: $name: the game ended $elapsed ms after its X server got SIG$signal"
    echo "  $name: status 1, $(grep '^plumrae: Display lost: ' "$GAME_STDERR" | head -n1)"
}

# The trial whose game writes into a connection its peer no longer reads.
write_trial() {
    local name=$1 x_pid proxy_pid display t0 status elapsed ignored
    rm -f "$WIN_TMP/displayfd" "$WIN_TMP/proxy"
    win_start_x 640x480x24
    x_pid=${WIN_PIDS[${#WIN_PIDS[@]} - 1]}
    win_start_wm
    mkfifo "$WIN_TMP/proxy"
    python3 "$(dirname "$0")/x_proxy.py" "${DISPLAY#:}" >"$WIN_TMP/proxy" &
    proxy_pid=$!
    WIN_PIDS+=("$proxy_pid")
    read -r -t 20 display <"$WIN_TMP/proxy" || win_fail "$name: the X proxy did not start"
    : >"$GAME_STDERR"
    DISPLAY=$display win_start_game --fixed-time 1700000000 "$BAD_BIN"
    win_wait_window || win_fail "$name: no game window"
    win_pointer_into 5 5
    bad_wait_menu || win_fail "$name: the title menu never came up"
    # Bit 13 of the ignored-signal mask is SIGPIPE.
    ignored=$(sed -n 's/^SigIgn:[[:space:]]*//p' "/proc/$GAME_PID/status")
    (((16#$ignored >> 12) & 1)) || win_fail "$name: SIGPIPE is not ignored (SigIgn $ignored)"
    t0=$(bad_now_ms)
    kill -USR1 "$proxy_pid"
    status=0
    win_wait_exit 20 || status=$?
    elapsed=$(($(bad_now_ms) - t0))
    kill "$proxy_pid" "$x_pid" 2>/dev/null
    wait "$proxy_pid" "$x_pid" 2>/dev/null || true
    [ "$status" -ne 124 ] || win_fail "$name: the game still ran 20 s after its connection broke"
    [ "$status" -eq 1 ] || win_fail "$name: status $status, expected 1 (141 is death by SIGPIPE)"
    grep -q '^plumrae: Display lost: ' "$GAME_STDERR" ||
        win_fail "$name: no \"plumrae: Display lost:\" line on stderr"
    echo "figure: $name: the game ended $elapsed ms after its writes began to fail"
    echo "  $name: status 1, $(grep '^plumrae: Display lost: ' "$GAME_STDERR" | head -n1)"
}

bad_make_dir x_server

# name      | where  | signal
CASES="
menu_1      | menu   | TERM
menu_2      | menu   | KILL
menu_3      | menu   | TERM
game_1      | game   | KILL
game_2      | game   | TERM
game_3      | game   | KILL
error_box   | box    | TERM
"

one_trial() { trial "$ROW_NAME" "$ROW_WHERE" "$ROW_SIGNAL"; }
while IFS='|' read -r ROW_NAME ROW_WHERE ROW_SIGNAL; do
    ROW_NAME=$(echo $ROW_NAME) ROW_WHERE=$(echo $ROW_WHERE) ROW_SIGNAL=$(echo $ROW_SIGNAL)
    [ -n "$ROW_NAME" ] || continue
    win_case "$ROW_NAME" one_trial </dev/null
done <<<"$CASES"
write_refused() { write_trial write_refused; }
win_case write_refused write_refused
