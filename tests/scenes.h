// Game states to draw: the shipped font, poems and atlas on a target of a
// chosen size, a board laid out as board 0 of a fixed seed, particles that
// have fallen for a while, and a handful of variations a player sees (a hover
// outline, the exit highlight, a pile of collected words, the poem screen).
// The frame benchmarks (bench/), the held-versus-sprite-by-sprite comparison
// (tests/window/frame_compare.cpp) and the batching tests share them, so all
// look at the same frames; it lives with the tests, which the benchmarks may
// include, rather than the other way round.
//
// open_scene loads through PhysicsFS from data_dir onto whatever kind of
// bitmap the new-bitmap flags ask for (memory bitmaps need no display); on
// false, error says which asset failed and the game holds only what loaded.
// Either way close_scene frees it and unmounts data_dir. open_scene leaves
// the standard file interface and the caller's target in use. data_dir stays
// mounted until close_scene: the font reads its open file for its whole life,
// and PhysicsFS will not unmount a directory with a file open in it.
#pragma once

#include "game/assets.h"
#include "game/game_state.h"

#include <allegro5/allegro_physfs.h>
#include <physfs.h>
#include <string>

// The seed of every scene: board 0 of this seed has scenery and words spread
// across all its columns.
constexpr uint64_t SCENE_SEED = 1500000000ULL;
// Ticks run after the pre-warm, so the particles have turned and drifted.
constexpr int SCENE_SETTLE_TICKS = 200;

enum class SceneKind { Board, HoverScenery, HoverEmpty, ExitHighlight, Pile, Poem };

struct SceneCase {
    const char* name;
    int width;
    int height;
    SceneKind kind;
};

// Target sizes: 4:3 gives 9 columns, 16:9 gives 13, and a very wide screen 30.
//                                  name               width  height kind
const SceneCase SCENE_CASES[] = {
    {"board_9_columns", 1024, 768, SceneKind::Board},
    {"board_13_columns", 1920, 1080, SceneKind::Board},
    {"board_30_columns", 4400, 1080, SceneKind::Board},
    {"hover_scenery_13", 1920, 1080, SceneKind::HoverScenery},
    {"hover_empty_9", 1024, 768, SceneKind::HoverEmpty},
    {"exit_highlight_13", 1920, 1080, SceneKind::ExitHighlight},
    {"pile_9", 1024, 768, SceneKind::Pile},
    {"poem_screen_13", 1920, 1080, SceneKind::Poem},
};

inline bool mount_scene_data(const char* data_dir, std::string* error) {
    if (!PHYSFS_isInit() && !PHYSFS_init(nullptr)) {
        *error = "PhysicsFS does not start";
        return false;
    }
    // In front of whatever else is mounted, so these are the files found.
    if (!PHYSFS_mount(data_dir, nullptr, 0)) {
        *error = std::string("cannot mount ") + data_dir;
        return false;
    }
    al_set_physfs_file_interface();
    return true;
}

// The first cell, row by row, whose code satisfies want; false if none does.
template <typename Want> bool find_cell(const Board& board, Want want, int* column, int* row) {
    for (int r = 0; r < board.rows; ++r) {
        for (int c = 0; c < board.columns; ++c) {
            if (want(board.cells[size_t(c)][size_t(r)])) {
                *column = c;
                *row = r;
                return true;
            }
        }
    }
    return false;
}

inline bool is_empty_code(CellCode code) {
    return code == 0;
}

// A word tile picked up, as the game picks one up: its slot collected and
// its cell bare floor.
inline void take_word(Board& board, int set, int slot) {
    board.sets[size_t(set)].slots[size_t(slot)].collected = true;
    for (auto& column : board.cells)
        for (CellCode& cell : column)
            if (cell == word_tile_code(set, slot))
                cell = 0;
}

// Board 1 (two poems) with two words of the first poem and one of the second
// picked up, so the pile shows two sets, the second over the first, and their
// cells are bare.
inline void collect_some_words(GameState& game) {
    game.level = 1;
    generate_level(game.rng, game.board, game.poems, game.level);
    if (game.board.sets.size() < 2)
        return;
    take_word(game.board, 0, 0);
    take_word(game.board, 0, 2);
    take_word(game.board, 1, 1);
}

// The character standing on the board's first word tile, row by row, as at
// the end of a walk there, so that the next tick picks the word up; false if
// the board has none.
inline bool stand_on_a_word(Board& board) {
    int column = 0, row = 0;
    if (!find_cell(board, is_word_tile, &column, &row))
        return false;
    board.player = Player{0.0f, Direction::Down, column, row, column, row, false};
    return true;
}

inline void apply_scene_kind(GameState& game, SceneKind kind) {
    switch (kind) {
    case SceneKind::Board:
        break;
    case SceneKind::HoverScenery:
        game.hover_shown = find_cell(game.board, is_scenery, &game.hover_column, &game.hover_row);
        break;
    case SceneKind::HoverEmpty:
        game.hover_shown =
            find_cell(game.board, is_empty_code, &game.hover_column, &game.hover_row);
        break;
    case SceneKind::ExitHighlight:
        game.button_hover = true;
        break;
    case SceneKind::Pile:
        collect_some_words(game);
        break;
    case SceneKind::Poem:
        game.flags |= POEM_REVEALED;
        game.revealed_set = 0;
        game.button_hover = true;
        break;
    }
}

// A game on the current target, begun as run_game begins one, then settled.
inline bool open_scene(GameState& game, const char* data_dir, SceneKind kind, std::string* error) {
    ALLEGRO_BITMAP* target = al_get_target_bitmap();
    Rng rng;
    seed_from_value(rng, SCENE_SEED);
    begin_game(game, fit_screen_to_target(VIRTUAL_WIDTH, VIRTUAL_HEIGHT), rng);
    if (!mount_scene_data(data_dir, error))
        return false;
    const bool loaded = load_game_assets(game, error);
    al_set_standard_file_interface();
    al_set_target_bitmap(target);
    if (!loaded)
        return false;
    start_play(game, nullptr);
    for (int t = 0; t < SCENE_SETTLE_TICKS; ++t)
        step_particles(game.falling, game.rng, particle_row(game));
    // Caught between two cells, so its sprite lands on fractional pixels.
    game.board.player.direction = Direction::Right;
    game.board.player.step_progress = 0.4f;
    apply_scene_kind(game, kind);
    return true;
}

inline void close_scene(GameState& game, const char* data_dir) {
    end_game(game, nullptr, nullptr);
    PHYSFS_unmount(data_dir);
}
