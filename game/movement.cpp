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

// The direction keys, in the order that settles two pressed in one tick: the
// first wins.
const struct {
    KeySlot slot;
    Direction direction;
} DIRECTION_KEYS[] = {
    // slot          direction
    {KeySlot::Up, Direction::Up},
    {KeySlot::Down, Direction::Down},
    {KeySlot::Left, Direction::Left},
    {KeySlot::Right, Direction::Right},
};

bool key_held(const GameState& game, Direction direction) {
    for (const auto& key : DIRECTION_KEYS)
        if (key.direction == direction)
            return is_held(key_word(game.input, key.slot));
    return false;
}

bool on_board(const Board& board, int column, int row) {
    return column >= 0 && column < board.columns && row >= 0 && row < board.rows;
}

CellCode cell_at(const Board& board, int column, int row) {
    return board.cells[size_t(column)][size_t(row)];
}

// A press starts its key's count again, from this tick.
void count_held_ticks(GameState& game) {
    for (const auto& key : DIRECTION_KEYS) {
        const uint32_t word = key_word(game.input, key.slot);
        int32_t& held = game.key_walk.held_ticks[int(key.direction)];
        if (is_pressed(word) || !is_held(word))
            held = 0;
        else if (held < KEY_REPEAT_DELAY_TICKS)
            ++held;
    }
}

// Down since its press for the whole delay: the key walks on.
bool key_walks_on(const GameState& game, Direction direction) {
    return key_held(game, direction) &&
           game.key_walk.held_ticks[int(direction)] >= KEY_REPEAT_DELAY_TICKS;
}

// A press this tick takes the lead; without one, a leading key let go hands
// it to another direction key still held.
void read_direction_keys(GameState& game) {
    KeyWalk& walk = game.key_walk;
    for (const auto& key : DIRECTION_KEYS) {
        if (is_pressed(key_word(game.input, key.slot))) {
            walk.leading = true;
            walk.direction = key.direction;
            walk.owed = true;
            return;
        }
    }
    if (!walk.leading || walk.owed || key_held(game, walk.direction))
        return;
    for (const auto& key : DIRECTION_KEYS) {
        if (is_held(key_word(game.input, key.slot))) {
            walk.direction = key.direction;
            return;
        }
    }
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
    game.key_walk.leading = false;
    game.key_walk.owed = false;
    game.key_walk.waiting = false;
}

// Between two steps, while the keys lead: the destination is the next cell
// their way when a press is owed or the key walks on, else the cell the
// character stands on, so a click's walk they took over ends there. While the
// leading key is still down short of the delay, the next cell is the
// destination too, but the character waits: standing short of it, it has not
// stopped, and picks nothing up until the key is let go.
void take_key_step(GameState& game) {
    KeyWalk& walk = game.key_walk;
    walk.waiting = false;
    if (!walk.leading)
        return;
    const bool wanted = walk.owed || key_walks_on(game, walk.direction);
    walk.waiting = !wanted && key_held(game, walk.direction);
    walk.owed = false;
    Player& player = game.board.player;
    player.target_column = player.column;
    player.target_row = player.row;
    if (!wanted && !walk.waiting)
        return;
    const StepDelta delta = STEP_DELTAS[int(walk.direction)];
    const int column = player.column + delta.columns;
    const int row = player.row + delta.rows;
    if (on_board(game.board, column, row) && is_free_cell(cell_at(game.board, column, row))) {
        player.target_column = column;
        player.target_row = row;
    } else {
        // Nothing to wait for: the key leads into scenery or off the board.
        walk.waiting = false;
    }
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

void track_hover(GameState& game) {
    // Truncation toward zero on both the float and the division, so a pointer
    // less than a cell left of or above the board still names column or row 0.
    game.hover_column = int32_t(game.pointer_x - float(game.board_left)) / CELL_SIZE;
    game.hover_row = int32_t(game.pointer_y - float(BOARD_TOP)) / CELL_SIZE;
    // The outline, though, goes only where the pointer is: not on that column
    // or row for a pointer beside the board, nor anywhere for one never seen.
    const float right = float(game.board_left + CELL_SIZE * game.board.columns);
    const float bottom = float(BOARD_TOP + CELL_SIZE * game.board.rows);
    game.hover_shown = game.input.pointer_known && game.pointer_x >= float(game.board_left) &&
                       game.pointer_x < right && game.pointer_y >= float(BOARD_TOP) &&
                       game.pointer_y < bottom;
}

bool standing_on_destination(const Player& player) {
    return !player.stepping && player.column == player.target_column &&
           player.row == player.target_row;
}

void update_player(GameState& game) {
    track_hover(game);
    count_held_ticks(game);
    read_direction_keys(game);
    // After the keys: a click in the same tick takes the walk back.
    take_click(game);
    if (advance_step(game.board.player))
        return;
    take_key_step(game);
    if (!game.key_walk.waiting)
        choose_step(game);
}
