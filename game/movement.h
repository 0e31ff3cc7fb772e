// Walking the character: the hover cell under the pointer, clicks that set a
// destination, and greedy steps of 11 ticks a cell, row first.
//
// update_player owns nothing and allocates nothing; it changes the player and
// the hover cell of the GameState it is given. It picks nothing up: once it
// has moved the character, the tick asks standing_on_destination and, if so,
// has collect_at_player look under it. A click off the board or on
// scenery is ignored; a destination the greedy rule cannot reach leaves the
// character standing where both directions are blocked. The hover cell may lie
// off the board (negative, or past the last column or row).
#pragma once

struct GameState;
struct Player;

// A step's progress each tick, added in double precision to the float
// step_progress (see advance_step).
constexpr double STEP_INCREMENT = 0.1;

void update_player(GameState& game);

// True when the character stands still on its destination.
bool standing_on_destination(const Player& player);
