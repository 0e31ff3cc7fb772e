#include "game/movement.h"

#include "game/game_state.h"

namespace {

// Column and row change of one step, by Direction.
struct StepDelta {
    int columns;
    int rows;
};

// Up, Right, Down, Left
const StepDelta STEP_DELTAS[] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};

bool on_board(const Board& board, int column, int row) {
    return column >= 0 && column < board.columns && row >= 0 && row < board.rows;
}

CellCode cell_at(const Board& board, int column, int row) {
    return board.cells[size_t(column)][size_t(row)];
}

void track_hover(GameState& game) {
    // Truncation toward zero on both the float and the division, so a pointer
    // less than a cell left of or above the board still names column or row 0.
    game.hover_column = int32_t(game.pointer_x - float(game.board_left)) / CELL_SIZE;
    game.hover_row = int32_t(game.pointer_y - float(BOARD_TOP)) / CELL_SIZE;
}

void take_click(GameState& game) {
    if (!is_pressed(game.input.buttons[0]))
        return;
    const Board& board = game.board;
    if (!on_board(board, game.hover_column, game.hover_row))
        return;
    if (!is_free_cell(cell_at(board, game.hover_column, game.hover_row)))
        return;
    game.board.player.target_column = game.hover_column;
    game.board.player.target_row = game.hover_row;
}

// True while a step is still under way after this tick's progress.
bool advance_step(Player& player) {
    if (!player.stepping)
        return false;
    if (player.step_progress > 1.0f) {
        const StepDelta delta = STEP_DELTAS[int(player.direction)];
        player.column += delta.columns;
        player.row += delta.rows;
        player.step_progress = 0.0f;
        player.stepping = false;
        return false;
    }
    // Summed in double, kept in float: ten additions reach 1.0000001, so a
    // step ends on its 11th tick.
    player.step_progress = float(double(player.step_progress) + STEP_INCREMENT);
    return true;
}

void start_step(Player& player, Direction direction) {
    player.direction = direction;
    player.stepping = true;
}

// Greedy and without a path search: along the row first, then along the
// column; when both are blocked the character waits for another click.
void choose_step(GameState& game) {
    const Board& board = game.board;
    Player& player = game.board.player;
    if (player.column == player.target_column && player.row == player.target_row)
        return;
    if (player.column != player.target_column) {
        const bool right = player.column < player.target_column;
        const int next_column = right ? player.column + 1 : player.column - 1;
        if (is_free_cell(cell_at(board, next_column, player.row))) {
            start_step(player, right ? Direction::Right : Direction::Left);
            return;
        }
    }
    if (player.row == player.target_row)
        return;
    const bool up = player.row > player.target_row;
    const int next_row = up ? player.row - 1 : player.row + 1;
    if (is_free_cell(cell_at(board, player.column, next_row)))
        start_step(player, up ? Direction::Up : Direction::Down);
}

} // namespace

bool standing_on_destination(const Player& player) {
    return !player.stepping && player.column == player.target_column &&
           player.row == player.target_row;
}

void update_player(GameState& game) {
    track_hover(game);
    take_click(game);
    if (advance_step(game.board.player))
        return;
    choose_step(game);
}
