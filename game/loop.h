// One game, from Play to its end: set-up, the event loop at 60 ticks a second,
// and the teardown that releases everything and leaves the ticks stopped and
// the event queue empty.
//
// run_game owns its GameState on its own stack and releases all of it before it
// returns, also when an asset cannot be loaded (the player is told which file
// and what is wrong, and the title menu comes back). It is the only function
// here that reads the program-wide display, ticks and queue; the pieces below
// it take the queue they work on, so tests drive a game on a queue of their
// own, with no display and any frame-drawing function.
#pragma once

#include <allegro5/allegro.h>

struct GameState;
struct BoardLayer;

// What the loop draws a frame with: the game, read, and the board's layer,
// which the frame keeps up to date (game/render.h says why it comes apart).
using DrawFrame = void (*)(const GameState& game, BoardLayer& layer);

// Runs a whole game on the program-wide display, ticks and queue. If the game
// cannot start (a missing or broken asset, no complete poem) it tells the
// player, releases what it made and returns.
void run_game();

// game_loop_pass until running turns false.
void run_game_loop(GameState& game, ALLEGRO_EVENT_QUEUE* queue, DrawFrame draw_frame);

// One pass of the loop on queue: wait for an event, handle and release every
// queued one, switch between full screen and a window if F11 or Alt+Enter
// asked for it (and refit the game to the size that gives), then, if a frame
// is due, draw it with draw_frame, given the game's board_layer, when
// game_frame_differs, and clear redraw.
void game_loop_pass(GameState& game, ALLEGRO_EVENT_QUEUE* queue, DrawFrame draw_frame);

// Feeds one event to the game (input, ticks, expose, close, a resize, which
// acknowledge_display_resize passes on to refit_game, and the display lost
// and found again, which mark the board's layer stale). The key-down of F11
// or Alt+Enter only asks for the switch: it reaches no other rule.
void handle_game_event(GameState& game, const ALLEGRO_EVENT& event);

// One tick (TICK_EVENT). Returns false when the tick stopped early because the game
// ended after its last board.
bool game_tick(GameState& game);

// True when a frame is due (redraw) and it would differ from the one on the
// screen: always on the board screen, whose particles move every tick; on the
// poem screen only when it has just come up, shows another poem or another
// exit highlight, or after an expose event.
bool game_frame_differs(const GameState& game);
