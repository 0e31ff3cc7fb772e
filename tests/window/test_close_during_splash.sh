#!/usr/bin/env bash
# A window-close request made during the splash waits in the queue and the
# title menu acts on it at once: the program ends with status 0.
source "$(dirname "$0")/lib.sh"

win_start_x
win_start_game
win_wait_window || win_fail "no game window"
win_wait_splash || win_fail "the splash never showed its mark"
win_send_close "$GAME_WINDOW"
sleep 0.5
# The splash reads no events, so the request must still be pending.
win_game_running || win_fail "the game ended during the splash"
win_expect_exit 0
echo "ok: close during the splash"
