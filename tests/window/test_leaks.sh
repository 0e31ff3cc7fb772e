#!/usr/bin/env bash
# Twenty games in one run (Play, a few moves, Escape; PLUMRAE_LEAK_GAMES
# sets how many), then Quit: nothing the game allocates outlives it.
#
# - Built with AddressSanitizer: the leak report at exit, filtered by the
#   suppressions of the system's own libraries (LSAN_OPTIONS, set by
#   tools/sanitize-tests.sh), must hold no leak whose stack reaches the game's
#   own sources.
# - Any build: resident memory read in the title menu after the twentieth
#   game is within 1 MB of that after the second. Not read under the
#   sanitizer, whose allocator holds freed memory back on purpose. The game
#   draws through Mesa's softpipe here: llvmpipe, the usual software driver,
#   keeps caches of its own that grow by some 45 MB over the first 25 or so
#   games of this run before they level off, and a leak of the game's own
#   would hide in that. Under softpipe the reading holds flat.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/game_lib.sh"
source "$(dirname "$0")/bad_data/bad_lib.sh"

GAMES=${PLUMRAE_LEAK_GAMES:-20}
RSS_SLACK_KB=1024
SOURCES=${PLUMRAE_SOURCE_DIR:-$(cd "$(dirname "$0")/../.." && pwd)}

sanitized=0
ldd "$PLUMRAE_BIN" 2>/dev/null | grep -q libasan && sanitized=1

# The least of five readings over two seconds in the menu: the GL driver frees
# a game's textures lazily, a frame or so after they are deleted.
rss_kb() {
    local i low="" now
    for i in 1 2 3 4 5; do
        now=$(awk '/^VmRSS:/ { print $2 }' "/proc/$GAME_PID/status")
        [ -z "$low" ] || [ "$now" -lt "$low" ] && low=$now
        sleep 0.4
    done
    echo "$low"
}

# A few moves: towards the nearest word tile, then wherever the driver says next.
# The pause between them only spaces the moves; nothing waits on it.
a_few_moves() {
    local move kind a b c d e f g
    for move in 1 2 3; do
        game_look
        read -r kind a b c d e f g <<<"$GAME_SEEN"
        [ "$kind" = board ] || break
        if [ "$e" != "-" ]; then
            win_click "$e" "$f"
        else
            win_click $((RANDOM % WIN_SCREEN_WIDTH)) $((RANDOM % (WIN_SCREEN_HEIGHT * 3 / 4)))
        fi
        game_park
        sleep 0.4
    done
}

bad_make_dir leaks
win_start_x 640x480x24
# Every game the same board (one seed), so each draws what the one before drew
# and the GL driver's caches of compiled drawing states are full by game 2.
# A fixed mmap threshold: glibc otherwise raises it after the font's buffer is
# freed, and later games' big buffers then come from a heap that never shrinks;
# that is the allocator's policy, not memory the game keeps.
export MALLOC_MMAP_THRESHOLD_=131072
export GALLIUM_DRIVER=softpipe
win_start_game --fixed-time 1700000000 "$BAD_BIN"
win_wait_window || win_fail "no game window"
win_pointer_into 5 5
bad_wait_menu || win_fail "the title menu never came up"
for game in $(seq 1 $GAMES); do
    bad_press_play >/dev/null
    game_park
    game_wait_for board 60 || win_fail "game $game did not show a board"
    a_few_moves
    win_pointer_into 5 5
    win_key Escape
    bad_wait_menu 30 || win_fail "game $game: no title menu after Escape"
    # The sanitizer's allocator keeps freed memory back: nothing to read there.
    # A reading takes two seconds, so only the two compared are taken.
    [ $sanitized -eq 1 ] && continue
    [ "$game" -eq 2 ] && rss_second=$(rss_kb)
    [ "$game" -eq $GAMES ] && rss_last=$(rss_kb)
done
if [ $sanitized -eq 0 ]; then
    echo "resident memory in the menu after game 2 and game $GAMES (kB): $rss_second $rss_last"
    growth=$((rss_last - rss_second))
    echo "figure: leak check: $GAMES games; resident memory after game $GAMES minus after game 2: $growth kB"
fi

win_key Down Return
status=0
win_wait_exit 60 || status=$?
[ "$status" -ne 124 ] || win_fail "the game did not end after Quit"

if [ $sanitized -eq 1 ]; then
    # Leak blocks that name a file of the game's own code in a frame.
    own=$(awk -v src="$SOURCES/" '
        /^(Direct|Indirect) leak of/ { if (block != "" && mine) print block; block = $0; mine = 0; next }
        /^ *#[0-9]+ / && block != "" {
            block = block "\n" $0
            if (index($0, src "app/") || index($0, src "game/") || index($0, src "screens/") ||
                index($0, src "util/")) mine = 1
            next
        }
        /^$/ { if (block != "" && mine) print block; block = ""; mine = 0 }
        END { if (block != "" && mine) print block }' "$GAME_STDERR")
    [ -z "$own" ] || win_fail "leaks that reach the game's code:
$own"
    if grep -q 'LeakSanitizer' "$GAME_STDERR"; then
        echo "note: the leak report holds leaks of the system's libraries alone:"
        grep -E '^(Direct|Indirect) leak of|^SUMMARY' "$GAME_STDERR"
    fi
    # 23 is the sanitizer's status for leaks: allowed only for those above.
    [ "$status" -eq 0 ] || [ "$status" -eq 23 ] || win_fail "exit status $status after Quit"
    echo "ok: no leak reaches the game's code after $GAMES games"
else
    [ "$status" -eq 0 ] || win_fail "exit status $status after Quit"
    [ "$growth" -le $RSS_SLACK_KB ] ||
        win_fail "resident memory grew by $growth kB from game 2 to game $GAMES (at most $RSS_SLACK_KB)"
    echo "ok: resident memory after game $GAMES within $RSS_SLACK_KB kB of game 2"
fi
