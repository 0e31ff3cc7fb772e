#!/usr/bin/env bash
# Without "jap.otf" the menu cannot start: a native box names the file, the
# same line goes to stderr, and the program ends with a failure status.
source "$(dirname "$0")/lib.sh"

bin=$(win_copy_binary "$WIN_TMP/nofont")
win_copy_data "$WIN_TMP/nofont/data"
rm "$WIN_TMP/nofont/data/jap.otf"
win_start_x
win_start_game "$bin"
win_wait_window || win_fail "no game window"
win_dismiss_error_box 30 || win_fail "no error box"
win_expect_exit 255
grep -q 'jap.otf' "$GAME_STDERR" || win_fail "stderr does not name jap.otf"
echo "ok: missing font"
