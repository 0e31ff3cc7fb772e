// Picking up word tiles, revealing finished poems and moving to the next board.
//
// Nothing here owns memory; update_reveal may regenerate the board, which
// releases the old word sets. A tile whose set is not on the board, or whose
// poem is not in the collection, is never picked up, so revealed_set always
// names an existing poem.
#pragma once

struct GameState;

// Called on every tick on which the character stands on its destination.
void collect_at_player(GameState& game);

// Called on every tick while a poem is revealed. Returns true when the click
// ended the game after its last board (level reached 4 or the number of
// poems): running is then false, POEM_REVEALED stays set and the tick must
// stop at once. Otherwise the click clears POEM_REVEALED.
bool update_reveal(GameState& game);
