#include "game/movement.h"
#include "game/game_state.h"
#include "game_fixture.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

struct Cell {
    int column;
    int row;
};

bool operator==(const Cell& a, const Cell& b) {
    return a.column == b.column && a.row == b.row;
}
std::ostream& operator<<(std::ostream& os, const Cell& c) {
    return os << "(" << c.column << "," << c.row << ")";
}

Cell player_cell(const GameState& game) {
    return Cell{game.board.player.column, game.board.player.row};
}

void place_player(GameState& game, Cell cell) {
    Player& p = game.board.player;
    p.column = p.target_column = cell.column;
    p.row = p.target_row = cell.row;
}

// One tick of the board as the loop runs it: the player's update, then the
// pressed bits are cleared.
void tick(GameState& game) {
    update_player(game);
    clear_pressed(game.input);
}

void press_on(GameState& game, float x, float y) {
    game.pointer_x = x;
    game.pointer_y = y;
    game.input.buttons[0] = INPUT_HELD | INPUT_PRESSED;
}

void click_cell(GameState& game, Cell cell) {
    press_on(game, cell_centre_x(game, cell.column), cell_centre_y(cell.row));
}

// Runs the ticks and lists each cell the character enters, in order.
std::vector<Cell> walk(GameState& game, int ticks) {
    std::vector<Cell> path;
    Cell at = player_cell(game);
    for (int t = 0; t < ticks; ++t) {
        tick(game);
        if (!(player_cell(game) == at)) {
            at = player_cell(game);
            path.push_back(at);
        }
    }
    return path;
}

// ---- Walking -----------------------------------------------------------------

struct Blocker {
    Cell cell;
    CellCode code;
};

struct WalkCase {
    const char* name;
    Cell start;
    std::vector<Blocker> blockers;
    Cell click;
    std::vector<Cell> path;
};

const WalkCase WALK_CASES[] = {
    // name, start, cells set by hand, clicked cell, cells entered in order
    {"straight_right", {0, 0}, {}, {3, 0}, {{1, 0}, {2, 0}, {3, 0}}},
    {"row_before_column", {0, 0}, {}, {2, 2}, {{1, 0}, {2, 0}, {2, 1}, {2, 2}}},
    {"left_then_up", {4, 4}, {}, {2, 2}, {{3, 4}, {2, 4}, {2, 3}, {2, 2}}},
    {"blocked_right_same_row", {1, 2}, {{{2, 2}, 3}}, {3, 2}, {}},
    {"blocked_right_steps_down_first",
     {1, 1},
     {{{2, 1}, 1}},
     {3, 3},
     {{1, 2}, {2, 2}, {3, 2}, {3, 3}}},
    {"blocked_left_steps_up_first",
     {4, 4},
     {{{3, 4}, 5}},
     {2, 2},
     {{4, 3}, {3, 3}, {2, 3}, {2, 2}}},
    {"blocked_both_ways_waits", {1, 1}, {{{2, 1}, 2}, {{1, 2}, 4}}, {3, 3}, {}},
    {"unused_scenery_code_blocks", {0, 0}, {{{1, 0}, 7}}, {3, 0}, {}},
    {"click_on_scenery_is_ignored", {0, 0}, {{{2, 0}, 2}}, {2, 0}, {}},
    {"word_tiles_do_not_block", {0, 0}, {{{1, 0}, 0x100}}, {2, 0}, {{1, 0}, {2, 0}}},
};

void PrintTo(const WalkCase& c, std::ostream* os) {
    *os << c.name;
}

class Walk : public ::testing::TestWithParam<WalkCase> {};

TEST_P(Walk, GreedyRowFirst) {
    const WalkCase& c = GetParam();
    GameState game;
    build_game(game, 1);
    place_player(game, c.start);
    for (const Blocker& b : c.blockers)
        game.board.cells[size_t(b.cell.column)][size_t(b.cell.row)] = b.code;
    click_cell(game, c.click);
    EXPECT_EQ(walk(game, 11 * 10), c.path);
    EXPECT_FALSE(game.board.player.stepping);
    destroy_board(game.board);
}

INSTANTIATE_TEST_SUITE_P(Cases, Walk, ::testing::ValuesIn(WALK_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Movement, AStepChosenOnTickTMovesOnTickTPlus11) {
    GameState game;
    build_game(game, 1);
    click_cell(game, {2, 0});
    tick(game); // tick T chooses the step
    const Player& p = game.board.player;
    EXPECT_TRUE(p.stepping);
    EXPECT_EQ(p.direction, Direction::Right);
    EXPECT_EQ(p.step_progress, 0.0f);

    tick(game);
    EXPECT_EQ(p.step_progress, 0.1f);
    for (int t = 2; t <= 10; ++t)
        tick(game);
    // Single-precision sums: just over 1 after ten additions, not 1 exactly.
    EXPECT_EQ(p.step_progress, 1.00000012f);
    EXPECT_EQ(p.column, 0);

    tick(game); // T + 11: the step ends and the next one starts at once
    EXPECT_EQ(p.column, 1);
    EXPECT_TRUE(p.stepping);
    EXPECT_EQ(p.step_progress, 0.0f);
    destroy_board(game.board);
}

TEST(Movement, ClickDuringAStepFinishesItThenHeadsForTheNewCell) {
    GameState game;
    build_game(game, 1);
    click_cell(game, {3, 0});
    for (int t = 0; t < 5; ++t)
        tick(game);
    click_cell(game, {0, 2});
    tick(game);
    EXPECT_EQ(game.board.player.target_column, 0);
    EXPECT_EQ(game.board.player.target_row, 2);
    // The step under way goes on: the character never stops between cells.
    EXPECT_EQ(game.board.player.direction, Direction::Right);
    const std::vector<Cell> expected = {{1, 0}, {0, 0}, {0, 1}, {0, 2}};
    EXPECT_EQ(walk(game, 5 + 11 * 4), expected);
    destroy_board(game.board);
}

TEST(Movement, ClickOnItsOwnCellMovesNothing) {
    GameState game;
    build_game(game, 1);
    place_player(game, {2, 3});
    click_cell(game, {2, 3});
    EXPECT_TRUE(walk(game, 30).empty());
    EXPECT_FALSE(game.board.player.stepping);
    EXPECT_EQ(game.board.player.direction, Direction::Down);
    destroy_board(game.board);
}

// ---- Pointer, hover cell and clicks ----------------------------------------------

struct PointerCase {
    const char* name;
    float margin_x;
    float x;
    float y;
    bool press;
    Cell hover;
    bool sets_target;
};

// With no margin the board spans x 29 to 605 and y 14 to 398; with the 16:9
// margin it spans x 7 to 839.
const PointerCase POINTER_CASES[] = {
    // name                  margin     x       y     press  hover     sets target
    {"first_cell_corner", 0.0f, 29.0f, 14.0f, true, {0, 0}, true},
    {"ten_above_the_board", 0.0f, 253.0f, 4.0f, true, {3, 0}, true},
    {"ten_left_of_the_board", 0.0f, 19.0f, 100.0f, true, {0, 1}, true},
    {"a_cell_left_of_the_board", 0.0f, -36.0f, 100.0f, true, {-1, 1}, false},
    {"last_row_bottom_edge", 0.0f, 100.0f, 397.9f, true, {1, 5}, true},
    {"below_the_last_row", 0.0f, 100.0f, 398.0f, true, {1, 6}, false},
    {"last_column", 0.0f, 604.5f, 100.0f, true, {8, 1}, true},
    {"right_of_the_board", 0.0f, 605.0f, 100.0f, true, {9, 1}, false},
    {"exit_button", 0.0f, 35.0f, 450.0f, true, {0, 6}, false},
    {"hover_without_a_press", 0.0f, 253.0f, 300.0f, false, {3, 4}, false},
    {"wide_last_column", 106.666664f, 838.0f, 100.0f, true, {12, 1}, true},
    {"wide_past_the_board", 106.666664f, 839.0f, 100.0f, true, {13, 1}, false},
};

void PrintTo(const PointerCase& c, std::ostream* os) {
    *os << c.name;
}

class Pointer : public ::testing::TestWithParam<PointerCase> {};

TEST_P(Pointer, HoverCellAndDestination) {
    const PointerCase& c = GetParam();
    GameState game;
    build_game(game, 1, FIXTURE_SEED, c.margin_x);
    place_player(game, {4, 3});
    game.pointer_x = c.x;
    game.pointer_y = c.y;
    if (c.press)
        game.input.buttons[0] = INPUT_HELD | INPUT_PRESSED;
    tick(game);
    EXPECT_EQ(game.hover_column, c.hover.column);
    EXPECT_EQ(game.hover_row, c.hover.row);
    const Player& p = game.board.player;
    const Cell target{p.target_column, p.target_row};
    const Cell unchanged{4, 3};
    EXPECT_EQ(target, c.sets_target ? c.hover : unchanged);
    destroy_board(game.board);
}

INSTANTIATE_TEST_SUITE_P(Cases, Pointer, ::testing::ValuesIn(POINTER_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Movement, HoverFollowsTheBoardUnderAStillPointer) {
    GameState game;
    build_game(game, 1);
    game.pointer_x = 100.0f;
    game.pointer_y = 100.0f;
    tick(game);
    EXPECT_EQ(game.hover_column, 1);
    game.pointer_x = 200.0f;
    tick(game);
    EXPECT_EQ(game.hover_column, 2);
    EXPECT_EQ(game.hover_row, 1);
    destroy_board(game.board);
}

} // namespace
