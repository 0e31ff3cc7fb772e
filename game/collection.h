// Picking up word tiles, revealing finished poems and moving to the next board.
#pragma once

struct GameState;

// Called on every tick on which the character stands on its destination.
void collect_at_player(GameState& game);

// Called on every tick while a poem is revealed. Returns true when the click
// ended the game after its last board: the tick must stop at once.
bool update_reveal(GameState& game);
