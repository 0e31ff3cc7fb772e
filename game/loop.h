// One game, from Play to its end: set-up, the event loop at 60 ticks a second,
// and the teardown that releases everything and leaves the timer stopped and
// the event queue empty.
//
// run_game owns its GameState on its own stack and releases all of it before it
// returns, also when an asset cannot be loaded (the player is told which file
// and what is wrong, and the title menu comes back). The pieces below it are
// exposed so that tests can drive a game with no display: init_game_state and
// load_game_assets (game/assets.h) build one, run_game_loop runs it on
// event_queue with any frame-drawing function, and release_game takes it down
// again.
#pragma once

#include <allegro5/allegro.h>
#include <cstdint>
#include <string>

struct GameState;

// Runs a whole game on the program-wide display, timer and queue. If the game
// cannot start (a missing or broken asset, no complete poem) it tells the
// player, releases what it made and returns.
void run_game();

// The state of a fresh game on the current target, seeded from the given
// seconds count, with no asset loaded: what set-up has before its first load.
// The hover cell starts off the board; inverse_fit and identity both start as
// the identity transform (pixels are virtual units until the real inverse is
// built).
void init_game_state(GameState& game, uint64_t seed_seconds);

// One timer tick. Returns false when the tick stopped early because the game
// ended after its last board.
bool game_tick(GameState& game);

// Feeds one event to the game (input, ticks, expose, close).
void handle_game_event(GameState& game, const ALLEGRO_EVENT& event);

// True when a frame is due (redraw) and it would differ from the one on the
// screen: always on the board screen, whose particles move every tick; on the
// poem screen only when it has just come up, shows another poem or another
// exit highlight, or after an expose event.
bool game_frame_differs(const GameState& game);

// One pass of the loop on event_queue: wait for an event, handle every queued
// one, then, if a frame is due, draw it with draw_frame when
// game_frame_differs, and clear redraw.
void game_loop_pass(GameState& game, void (*draw_frame)(const GameState&));

// game_loop_pass until running turns false.
void run_game_loop(GameState& game, void (*draw_frame)(const GameState&));

// The teardown: the atlas, the board, the poems and the font, then stops
// frame_timer and flushes event_queue (each only if it exists), then frees the
// particles' and the poems' storage. Safe on a game whose set-up stopped
// part-way.
void release_game(GameState& game);
