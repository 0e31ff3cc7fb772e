// Walking the character: the hover cell under the pointer, clicks that set a
// destination, and greedy steps of 11 ticks a cell, row first.
#pragma once

struct GameState;

constexpr float STEP_INCREMENT = 0.1f;

void update_player(GameState& game);
