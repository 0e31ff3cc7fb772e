// Walking the character: the hover cell under the pointer, clicks that set a
// destination, and greedy steps of 11 ticks a cell, row first.
//
// update_player owns nothing and allocates nothing; it changes the player and
// the hover cell of the GameState it is given. A click off the board or on
// scenery is ignored; a destination the greedy rule cannot reach leaves the
// character standing where both directions are blocked. The hover cell may lie
// off the board (negative, or past the last column or row).
#pragma once

struct GameState;

// A step's progress each tick, added in double precision to the float
// step_progress (see advance_step).
constexpr double STEP_INCREMENT = 0.1;

void update_player(GameState& game);
