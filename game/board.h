// The board: a grid of cell codes, the word sets of its poems and the walking
// character, and the generator that lays out each level.
//
// create_board makes an empty grid; generate_level empties it and places the
// word tiles of poems 0 to level and one scenery object of each code 1 to 5,
// never in the player's row or column; destroy_board frees everything.
// The board owns its cells, word sets and slots; the game releases them with
// destroy_board. Generation draws from the game's Rng, two draws per attempt;
// it always returns, with a whole board, even from a stream that never varies.
#pragma once

#include "util/rng.h"

#include <cstdint>
#include <vector>

struct HaikuEntry;

constexpr int CELL_SIZE = 64;
constexpr int BOARD_TOP = 14;
constexpr int BOARD_ROWS = 6;
constexpr int SLOTS_PER_SET = 3;
constexpr int SCENERY_CODES = 5;
constexpr int32_t WORD_TILE_BASE = 0x100;

// 0 empty floor; 1 to 7 scenery (only 1 to 5 are ever placed);
// WORD_TILE_BASE + 16 * set + slot a word tile.
using CellCode = int32_t;

enum class Direction : int32_t { Up = 0, Right = 1, Down = 2, Left = 3 };

struct WordSlot {
    int index;
    bool collected;
};

struct WordSet {
    std::vector<WordSlot> slots;
    bool complete;
    int slot_count;
};

struct Player {
    float step_progress;
    Direction direction;
    int32_t column;
    int32_t row;
    int32_t target_column;
    int32_t target_row;
    bool stepping;
};

struct Board {
    std::vector<std::vector<CellCode>> cells; // column-major: cells[column][row]
    int columns;
    int rows;
    std::vector<WordSet> sets;
    int set_count;
    Player player;
};

struct BoardGeometry {
    int32_t width; // virtual units the columns are counted in: 634 and twice the margin
    int32_t columns;
    int32_t board_left; // virtual x of column 0's left edge
};

// Board size from the game fit's horizontal margin (virtual units, >= 0).
BoardGeometry board_geometry(float margin_x);

Board create_board(int columns);

// Requires level + 1 <= poems.size() and level <= 3. Given fewer poems it
// makes only as many word sets as there are poems, so no set is without one.
// A layout in which scenery shuts a word tile off from the character is laid
// out again with further draws, so every board can be finished. Attempts are
// bounded far above what a working stream needs; past the bound the cells
// are taken nearest the character first, a layout that is always finished.
void generate_level(Rng& rng, Board& board, const std::vector<HaikuEntry>& poems, int level);

void destroy_board(Board& board);

inline bool is_word_tile(CellCode code) {
    return (code & 0xF00) == WORD_TILE_BASE;
}
inline int word_tile_set(CellCode code) {
    return (code >> 4) & 0xF;
}
inline int word_tile_slot(CellCode code) {
    return code & 0xF;
}
inline CellCode word_tile_code(int set, int slot) {
    return WORD_TILE_BASE + 16 * set + slot;
}

// Codes 1 to 7 are scenery: only 1 to 5 are ever placed, and 6 and 7 look and
// block like 1.
constexpr CellCode LAST_SCENERY_CODE = 7;
inline bool is_scenery(CellCode code) {
    return code >= 1 && code <= LAST_SCENERY_CODE;
}

// Empty floor and word tiles can be walked on; scenery blocks.
inline bool is_free_cell(CellCode code) {
    return code >= 0 && !is_scenery(code);
}
