#!/usr/bin/env bash
# Without a data directory the program says which directory it looked for (a
# native box and the same line on stderr) and ends with status 255.
source "$(dirname "$0")/lib.sh"

bin=$(win_copy_binary "$WIN_TMP/nodata")
win_start_x
win_start_game "$bin"
win_dismiss_error_box || win_fail "no error box"
win_expect_exit 255
grep -q "$WIN_TMP/nodata/data" "$GAME_STDERR" || win_fail "stderr does not name the data directory"
echo "ok: no data directory"
