#include "game/board.h"

#include "game/poems.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

BoardGeometry board_geometry(float margin_x) {
    BoardGeometry geometry;
    // Truncation toward zero, in float: the margin of a 16:9 display (106.67)
    // must give 847 units, 13 columns and a left edge at 7.
    geometry.width = 634 + int32_t(std::trunc(2.0f * margin_x));
    geometry.columns = geometry.width / CELL_SIZE;
    geometry.board_left = (geometry.width - CELL_SIZE * geometry.columns) / 2;
    return geometry;
}

Board create_board(int columns) {
    Board board;
    board.cells.assign(size_t(columns), std::vector<CellCode>(BOARD_ROWS, 0));
    board.columns = columns;
    board.rows = BOARD_ROWS;
    board.set_count = 0;
    board.player = Player{0.0f, Direction::Down, 0, 0, 0, 0, false};
    return board;
}

namespace {

void release_sets(Board& board) {
    for (WordSet& set : board.sets)
        std::vector<WordSlot>().swap(set.slots);
    std::vector<WordSet>().swap(board.sets);
    board.set_count = 0;
}

WordSet fresh_set() {
    WordSet set;
    set.complete = false;
    set.slot_count = SLOTS_PER_SET;
    for (int k = 0; k < SLOTS_PER_SET; ++k)
        set.slots.push_back(WordSlot{k, false});
    return set;
}

// A working stream finds a free cell within a few dozen attempts (at worst 24
// of the 54 cells of the smallest board are free and acceptable); it fails a
// thousand in a row with a chance below 1e-250. A stream that has stopped
// varying, a state of all zeros, would be refused for ever. So past that many
// attempts the cell is taken in a fixed order instead, and the board is still
// whole. A working stream never comes near the bound, so its boards are those
// of the plain rule, draw for draw.
constexpr int PLACE_ATTEMPTS = 1000;
// Likewise for whole layouts: about one in a hundred walls a tile in, so a
// hundred in a row never happens to a working stream.
constexpr int LAYOUT_ATTEMPTS = 100;

bool acceptable(const Board& board, int column, int row) {
    return board.cells[size_t(column)][size_t(row)] == 0 && column != board.player.column &&
           row != board.player.row;
}

// The first acceptable cell nearest the character (steps along rows and
// columns), ties in column-major order. Laid out in this order alone, word
// tiles before scenery, a board is always finished: every scenery object lies
// at least as far away as every word tile, so none stands on the shortest
// path to one. (Columns - 1) x (rows - 1) >= 40 cells are acceptable on an
// empty board and a board needs at most 17, so one is always found.
void place_in_fixed_order(Board& board, CellCode code) {
    const Player& player = board.player;
    for (int distance = 1; distance < board.columns + board.rows; ++distance)
        for (int column = 0; column < board.columns; ++column)
            for (int row = 0; row < board.rows; ++row) {
                const int away = std::abs(column - player.column) + std::abs(row - player.row);
                if (away == distance && acceptable(board, column, row)) {
                    board.cells[size_t(column)][size_t(row)] = code;
                    return;
                }
            }
}

// Draws until a cell is accepted. Every attempt costs exactly two draws, column
// first, rejected ones included: the boards of a seed depend on that order.
void place(Rng& rng, Board& board, CellCode code) {
    for (int attempt = 0; attempt < PLACE_ATTEMPTS; ++attempt) {
        const int column = int(next_below(rng, board.columns));
        const int row = int(next_below(rng, board.rows));
        if (acceptable(board, column, row)) {
            board.cells[size_t(column)][size_t(row)] = code;
            return;
        }
    }
    place_in_fixed_order(board, code);
}

// True when the character can walk to every word tile: a flood over free
// cells (floor and word tiles) from the character's cell.
bool every_tile_reachable(const Board& board) {
    const int columns = board.columns;
    const int rows = board.rows;
    const size_t cell_count = size_t(columns) * size_t(rows);
    std::vector<uint8_t> seen(cell_count, 0);
    std::vector<int> pending;
    pending.reserve(cell_count);
    const int start = board.player.column * rows + board.player.row;
    seen[size_t(start)] = 1;
    pending.push_back(start);
    while (!pending.empty()) {
        const int at = pending.back();
        pending.pop_back();
        const int column = at / rows;
        const int row = at % rows;
        const int next[4][2] = {
            {column, row - 1}, {column + 1, row}, {column, row + 1}, {column - 1, row}};
        for (const auto& n : next) {
            if (n[0] < 0 || n[0] >= columns || n[1] < 0 || n[1] >= rows)
                continue;
            const int index = n[0] * rows + n[1];
            if (seen[size_t(index)] || !is_free_cell(board.cells[size_t(n[0])][size_t(n[1])]))
                continue;
            seen[size_t(index)] = 1;
            pending.push_back(index);
        }
    }
    for (int column = 0; column < columns; ++column)
        for (int row = 0; row < rows; ++row)
            if (is_word_tile(board.cells[size_t(column)][size_t(row)]) &&
                !seen[size_t(column) * size_t(rows) + size_t(row)])
                return false;
    return true;
}

// The codes of a board in the order they are placed: word tiles set by set and
// slot by slot, then the scenery codes in order.
std::vector<CellCode> codes_in_order(const Board& board) {
    std::vector<CellCode> codes;
    for (int s = 0; s < board.set_count; ++s)
        for (int k = 0; k < SLOTS_PER_SET; ++k)
            codes.push_back(word_tile_code(s, k));
    for (CellCode code = 1; code <= SCENERY_CODES; ++code)
        codes.push_back(code);
    return codes;
}

void clear_cells(Board& board) {
    for (std::vector<CellCode>& column : board.cells)
        std::fill(column.begin(), column.end(), 0);
}

void lay_out(Rng& rng, Board& board) {
    clear_cells(board);
    for (CellCode code : codes_in_order(board))
        place(rng, board, code);
}

void lay_out_in_fixed_order(Board& board) {
    clear_cells(board);
    for (CellCode code : codes_in_order(board))
        place_in_fixed_order(board, code);
}

} // namespace

void generate_level(Rng& rng, Board& board, const std::vector<HaikuEntry>& poems, int level) {
    release_sets(board);

    // Word set s stands for poem s, so a set without a poem would have the
    // reveal read past the collection. The loop never asks for one; if it
    // did, the board simply carries fewer poems.
    board.set_count = std::min(level + 1, int(poems.size()));
    for (int s = 0; s < board.set_count; ++s)
        board.sets.push_back(fresh_set());

    // Now and then the scenery walls a word tile in (in a corner, say), and a
    // board that cannot be finished would end the game for nobody's fault.
    // Such a layout is drawn again, from the same stream; a board that can be
    // finished, nearly every one, costs exactly the draws of one layout.
    for (int attempt = 0; attempt < LAYOUT_ATTEMPTS; ++attempt) {
        lay_out(rng, board);
        if (every_tile_reachable(board))
            return;
    }
    lay_out_in_fixed_order(board);
}

void destroy_board(Board& board) {
    for (std::vector<CellCode>& column : board.cells)
        std::vector<CellCode>().swap(column);
    std::vector<std::vector<CellCode>>().swap(board.cells);
    release_sets(board);
    board.columns = 0;
}
