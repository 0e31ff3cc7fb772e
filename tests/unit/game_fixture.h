// A GameState for the logic tests, begun as every game is but with no display
// and no asset: an identity fit on the 640 x 480 canvas with the given
// horizontal margin, a generator seeded from a known seconds count, an empty
// board of the width that margin gives, dummy poems without title or card,
// and null sprites. Nothing is pre-warmed and no board is laid out: each test
// takes those steps itself.
#pragma once

#include "game/game_state.h"

#include <cstdint>
#include <cstdio>

constexpr uint64_t FIXTURE_SEED = 1500000000ULL;

inline HaikuEntry dummy_poem(int index) {
    HaikuEntry entry{};
    for (int line = 0; line < VERSES_PER_POEM; ++line)
        std::snprintf(entry.lines[line], VERSE_BUFFER_SIZE, "poem %d, line %d", index, line);
    return entry;
}

inline void build_game(GameState& game, int poem_count, uint64_t seed_seconds = FIXTURE_SEED,
                       float margin_x = 0.0f) {
    ScreenFit fit{};
    al_identity_transform(&fit.transform);
    fit.margin_x = margin_x;
    Rng rng;
    seed_from_value(rng, seed_seconds);
    begin_game(game, fit, rng);
    for (int i = 0; i < poem_count; ++i)
        game.poems.push_back(dummy_poem(i));
}

// Sets every cell of the board to empty floor, so a test can lay out its own.
inline void clear_cells(GameState& game) {
    for (auto& column : game.board.cells)
        for (CellCode& cell : column)
            cell = 0;
}

// Where a cell's centre lies in virtual units.
inline float cell_centre_x(const GameState& game, int column) {
    return float(game.board_left + CELL_SIZE * column) + CELL_SIZE / 2.0f;
}
inline float cell_centre_y(int row) {
    return float(BOARD_TOP + CELL_SIZE * row) + CELL_SIZE / 2.0f;
}

// The game's particles pre-warmed, stepped or given a row, on its own
// generator and row, as the game's set-up and tick do.
inline void prewarm_particles_of(GameState& game) {
    prewarm_particles(game.falling, game.rng, particle_row(game));
}
inline void step_particles_of(GameState& game) {
    step_particles(game.falling, game.rng, particle_row(game));
}
inline void spawn_row_of(GameState& game, float y0) {
    spawn_particle_row(game.falling, game.rng, particle_row(game), y0);
}
