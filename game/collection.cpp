#include "game/collection.h"

#include "game/game_state.h"
#include "game/levels.h"

#include <cstddef>

namespace {

bool all_collected(const WordSet& set) {
    for (const WordSlot& slot : set.slots)
        if (!slot.collected)
            return false;
    return true;
}

bool board_finished(const Board& board) {
    for (int s = 0; s < board.set_count; ++s)
        if (!board.sets[size_t(s)].complete)
            return false;
    return true;
}

// A tile names its set and slot by its code alone; one whose set is not on
// this board, or whose poem is not in the collection, would send the reveal
// past the poems, so it is left where it lies.
bool tile_is_known(const GameState& game, int set, int slot) {
    const Board& board = game.board;
    return set < board.set_count && size_t(set) < game.poems.size() &&
           slot < board.sets[size_t(set)].slot_count;
}

} // namespace

void collect_at_player(GameState& game) {
    Board& board = game.board;
    CellCode& cell = board.cells[size_t(board.player.column)][size_t(board.player.row)];
    if (!is_word_tile(cell))
        return;
    const int set = word_tile_set(cell);
    const int slot = word_tile_slot(cell);
    if (!tile_is_known(game, set, slot))
        return;

    WordSet& word_set = board.sets[size_t(set)];
    word_set.slots[size_t(slot)].collected = true;
    cell = 0;
    mark_board_layer_stale(game.board_layer);
    if (!all_collected(word_set))
        return;
    game.flags |= POEM_REVEALED;
    word_set.complete = true;
    game.revealed_set = set;
}

RevealOutcome update_reveal(GameState& game) {
    if (!is_pressed(game.input.buttons[0]) && !is_pressed(key_word(game.input, KeySlot::Confirm)))
        return RevealOutcome::Shown;
    if (!board_finished(game.board)) {
        game.flags &= ~POEM_REVEALED;
        return RevealOutcome::Dismissed;
    }
    game.level += 1;
    // At or past, not only equal: the next board must never ask for a poem
    // the collection does not have.
    if (size_t(game.level) >= game.poems.size() || game.level >= LEVEL_COUNT) {
        // POEM_REVEALED stays set, so a frame drawn before the game ends still
        // shows the poem rather than a board that was never made.
        return RevealOutcome::GameOver;
    }
    generate_level(game.rng, game.board, game.poems, game.level);
    mark_board_layer_stale(game.board_layer);
    game.flags &= ~POEM_REVEALED;
    return RevealOutcome::NextBoard;
}
