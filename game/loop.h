// One game, from Play to its end: set-up, the event loop at 60 ticks a second,
// and the teardown that releases everything and leaves the timer stopped and
// the event queue empty.
#pragma once

#include <allegro5/allegro.h>
#include <cstdint>

struct GameState;

// Runs a whole game on the program-wide display, timer and queue. If the game
// cannot start (a missing or broken asset, no complete poem) it tells the
// player, releases what it made and returns.
void run_game();

// The state of a fresh game on the current target, seeded from the given
// seconds count, with no asset loaded: what set-up has before its first load.
void init_game_state(GameState& game, uint64_t seed_seconds);

// One timer tick. Returns false when the tick stopped early because the game
// ended after its last board.
bool game_tick(GameState& game);

// Feeds one event to the game (input, ticks, expose, close).
void handle_game_event(GameState& game, const ALLEGRO_EVENT& event);
