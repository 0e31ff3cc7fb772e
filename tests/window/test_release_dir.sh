#!/usr/bin/env bash
# A binary in a directory named "Release" finds the "data" directory of the
# parent directory.
source "$(dirname "$0")/lib.sh"

bin=$(win_copy_binary "$WIN_TMP/game/Release")
win_copy_data "$WIN_TMP/game/data"
win_start_x
win_start_game "$bin"
win_wait_window || win_fail "no game window"
win_pointer_into 100 100
win_wait_colour '#FFFFFF' || win_fail "the title menu never came up"
win_key Escape
win_expect_exit 0
echo "ok: Release directory"
