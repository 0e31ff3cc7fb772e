// Picking up word tiles, revealing finished poems and moving to the next board.
//
// Nothing here owns memory; update_reveal may regenerate the board, which
// releases the old word sets. A tile picked up and a board laid out mark the
// board's layer stale, so the next board frame draws the cells anew. A tile
// whose set is not on the board, or whose poem is not in the collection, is
// never picked up, so revealed_set always names an existing poem.
#pragma once

struct GameState;

// Called by the tick, after update_player, on every tick on which the
// character stands still on its destination.
void collect_at_player(GameState& game);

// What a tick's update_reveal did.
enum class RevealOutcome {
    Shown,     // no click and no Enter or Space: the poem stays on the screen
    Dismissed, // the click (or key) put the poem away; the same board goes on
    NextBoard, // the board was finished: the next one has been laid out
    GameOver,  // the board was the game's last (level reached LEVEL_COUNT or the
               // number of poems): POEM_REVEALED stays set, and the tick ends
               // the game at once
};

// Called on every tick while a poem is revealed; acts on a click of the
// primary button, or a press of Enter or Space, which do the same. Every
// outcome but Shown and GameOver clears POEM_REVEALED.
RevealOutcome update_reveal(GameState& game);
