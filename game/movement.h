// Walking the character: the hover cell under the pointer, clicks that set a
// destination, and greedy steps of 11 ticks a cell, row first; or the
// direction keys, a cell a press, walking on while the key is held.
//
// update_player owns nothing and allocates nothing; it changes the player and
// the hover cell of the GameState it is given. It picks nothing up: once it
// has moved the character, the tick asks standing_on_destination and, if so,
// has collect_at_player look under it. A click off the board or on
// scenery is ignored; a destination the greedy rule cannot reach leaves the
// character standing where both directions are blocked. The hover cell may lie
// off the board (negative, or past the last column or row).
//
// The keys: an arrow or W, A, S, D takes the walk over from a click's (the
// step under way always finishes) and walks one cell that way, 11 ticks as a
// click's step. A press walks one cell however long the key stays down, up
// to KEY_REPEAT_DELAY_TICKS from the press (a desktop's usual key-repeat
// delay); still down then, the character walks on, cell after cell, until the
// key is let go or the next cell is scenery or off the board, where it stops
// and nothing else happens. Between the end of the first step and that delay
// it waits on its cell, still walking: it has not stopped there. A press
// during a step is kept for the step after it (one press, the last). Of two
// direction keys held, the one pressed last leads; let go, the other leads
// on, walking on at once if it has been down that long; two pressed in one
// tick, the first of Up, Down, Left, Right. A click on a free cell takes the
// walk back; a key held then walks nothing until it is pressed again. A tile
// is picked up only where the character stops, as at the end of a click's
// walk. Keys draw nothing from the generator.
#pragma once

#include "game/board.h"

struct GameState;

// A step's progress each tick, added in double precision to the float
// step_progress (see advance_step).
constexpr double STEP_INCREMENT = 0.1;

// How long a direction key must stay down, from its press, before the
// character walks on past the cell the press walks to: 250 ms at 60 ticks a
// second, as a desktop waits before a held key repeats. A tap, at a fifth to
// a quarter of a second, walks one cell.
constexpr int32_t KEY_REPEAT_DELAY_TICKS = 15;

// The walk by keys: whether they lead it (a direction key took it over; a
// click takes it back, and a poem coming up ends it), the way they lead,
// whether a press is still owed its step, whether the character waits for
// the leading key to be let go or held past the delay, and how long each
// direction key has been down since its press (by Direction, counted up to
// the delay).
struct KeyWalk {
    bool leading;
    Direction direction;
    bool owed;
    bool waiting;
    int32_t held_ticks[4];
};

void update_player(GameState& game);

// The hover cell under pointer_x and pointer_y, truncated toward zero so a
// click less than a cell left of or above the board still names column or
// row 0; and hover_shown, true only while the input knows the pointer and it
// lies over the board itself. update_player starts with it; a refit calls it.
void track_hover(GameState& game);

// True when the character stands still on its destination.
bool standing_on_destination(const Player& player);
