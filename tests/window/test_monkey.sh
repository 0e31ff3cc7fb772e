#!/usr/bin/env bash
# A minute of random input over the splash, the title menu and games: clicks
# anywhere, drags, the game's keys and others, and now and then a window-close
# request. Throughout, the game is alive or has ended with status 0 (it is
# then started again and the monkey goes on); no error box ever shows. At the
# end, close requests must end it with status 0, which a hung game would not.
#
# The monkey's randomness is seeded and the seed printed: rerun a failure with
# PLUMRAE_MONKEY_SEED=<seed>. PLUMRAE_MONKEY_SECONDS sets the length (60).
source "$(dirname "$0")/lib.sh"

SEED=${PLUMRAE_MONKEY_SEED:-$(od -An -N2 -tu2 /dev/urandom | tr -d ' ')}
LENGTH=${PLUMRAE_MONKEY_SECONDS:-60}
RANDOM=$SEED
echo "monkey seed $SEED, $LENGTH s"

# The keys a player uses, listed twice so they come up more often than the
# rest; Escape and Return once, as each of them can end a screen.
GAME_KEYS=(w a s d Up Down Left Right space w a s d Up Down Left Right space Return Escape)
OTHER_KEYS=(q x 1 Tab BackSpace Home End F1 F11 KP_Enter shift+w ctrl+c alt+F4 ctrl+Return
    Delete Insert Page_Down super)

events=0
starts=0
clean_ends=0

start() {
    : >"$GAME_STDERR"
    win_start_game
    starts=$((starts + 1))
    win_wait_window || win_fail "start $starts: no game window (seed $SEED)"
}

pick() {
    local -n list=$1
    echo "${list[RANDOM % ${#list[@]}]}"
}

random_x() { echo $((RANDOM % WIN_SCREEN_WIDTH)); }
random_y() { echo $((RANDOM % WIN_SCREEN_HEIGHT)); }

one_event() {
    local roll=$((RANDOM % 100))
    # One xdotool run an event: a click is a move, a press and a release.
    if [ $roll -lt 45 ]; then
        xdotool mousemove "$(random_x)" "$(random_y)" click 1
    elif [ $roll -lt 50 ]; then
        xdotool mousemove "$(random_x)" "$(random_y)" mousedown 1 \
            mousemove "$(random_x)" "$(random_y)" mouseup 1
    elif [ $roll -lt 85 ]; then
        xdotool key "$(pick GAME_KEYS)"
    elif [ $roll -lt 99 ]; then
        xdotool key "$(pick OTHER_KEYS)"
    else
        win_send_close "$GAME_WINDOW"
    fi
}

# A game that has ended must have ended with status 0.
check_ended() {
    local status=0
    wait "$GAME_PID" || status=$?
    [ "$status" -eq 0 ] || win_fail "the game ended with status $status after $events events (seed $SEED)"
    clean_ends=$((clean_ends + 1))
}

win_start_x 640x480x24
start
end=$((SECONDS + LENGTH))
while [ $SECONDS -lt $end ]; do
    if ! win_game_running; then
        check_ended
        start
    fi
    one_event 2>/dev/null
    events=$((events + 1))
    [ $((events % 10)) -eq 0 ] || continue
    if xdotool search --onlyvisible --name '^Error$' >/dev/null 2>&1; then
        win_fail "an error box showed after $events events (seed $SEED)"
    fi
    if grep -q '^plumrae:' "$GAME_STDERR"; then
        win_fail "the game complained after $events events (seed $SEED)"
    fi
done

# Close requests until it ends: a game goes back to the menu, the menu quits.
# Each request has two seconds to be acted on before the next is sent.
closes=0
while win_game_running && [ $closes -lt 10 ]; do
    win_send_close "$GAME_WINDOW" 2>/dev/null
    closes=$((closes + 1))
    until_end=$((SECONDS + 2))
    while win_game_running && [ $SECONDS -lt $until_end ]; do
        sleep 0.1
    done
done
win_game_running && win_fail "still running after $closes close requests (seed $SEED)"
check_ended
echo "figure: monkey: $events events in $LENGTH s, $starts starts, $clean_ends clean ends (status 0), seed $SEED"
echo "ok: monkey"
