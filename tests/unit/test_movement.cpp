/*
 * Drives the player's movement through update_player one tick at a time and checks which cells the
 * character enters and on which tick. Each test builds its own GameState with build_game and frees
 * the board with destroy_board at the end. Input reaches the game through the pointer, mouse
 * button 0 and the key words. Three tables cover click walks around blocking cells, the mapping of
 * pointer positions to hover cells and targets, and the timing of keyboard walks. tick keeps the
 * loop's order, so a pressed bit is seen by exactly one update.
 */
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

// Equality and printing let EXPECT_EQ compare whole vectors of cells and print a failing path as
// (column,row) pairs.
bool operator==(const Cell& a, const Cell& b) {
    return a.column == b.column && a.row == b.row;
}
std::ostream& operator<<(std::ostream& os, const Cell& c) {
    return os << "(" << c.column << "," << c.row << ")";
}

Cell player_cell(const GameState& game) {
    return Cell{game.board.player.column, game.board.player.row};
}

// The target is set along with the position so the character starts standing still; otherwise
// update_player would start walking toward the previous target.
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

// Button 0 is marked held and pressed, like a fresh click; the next tick's clear_pressed drops the
// pressed bit, so the click counts once.
void press_on(GameState& game, float x, float y) {
    game.pointer_x = x;
    game.pointer_y = y;
    game.input.buttons[0] = INPUT_HELD | INPUT_PRESSED;
}

// Aims at the cell's centre, away from the cell edges that the pointer table probes.
void click_cell(GameState& game, Cell cell) {
    press_on(game, cell_centre_x(game, cell.column), cell_centre_y(cell.row));
}

// Runs the ticks and lists each cell the character enters, in order.
std::vector<Cell> walk(GameState& game, int ticks) {
    std::vector<Cell> path;
    Cell at = player_cell(game);
    for (int t = 0; t < ticks; ++t) {
        tick(game);
        // Only changes of cell are recorded, so the ticks spent between cells add nothing, while a
        // step back into an earlier cell is listed again.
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

// The blockers are written into the board before the click, and path is the exact order of cells
// expected.
struct WalkCase {
    const char* name;
    Cell start;
    std::vector<Blocker> blockers;
    Cell click;
    std::vector<Cell> path;
};

// In the expected paths the character moves along the row first and then along the column. When
// the row move is blocked, it steps along the column first. It doesn't move when both directions
// are blocked, or when the target shares the row. Code 0x100 doesn't block, and a click on a
// blocking cell sets no walk.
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

// Names the case in failure output instead of dumping the struct's bytes.
void PrintTo(const WalkCase& c, std::ostream* os) {
    *os << c.name;
}

class Walk : public ::testing::TestWithParam<WalkCase> {};

TEST_P(Walk, GreedyRowFirst) {
    const WalkCase& c = GetParam();
    GameState game;
    build_game(game, 1);
    place_player(game, c.start);
    // Cells are indexed [column][row].
    for (const Blocker& b : c.blockers)
        game.board.cells[size_t(b.cell.column)][size_t(b.cell.row)] = b.code;
    click_cell(game, c.click);
    // 110 ticks is ten steps of 11 ticks, well over the longest path of four cells, so a case
    // meant to stop has time to show any extra step.
    EXPECT_EQ(walk(game, 11 * 10), c.path);
    // A path that stops mid-step would otherwise pass; stepping must also be false.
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
    // Progress starts at zero on the tick the step is chosen.
    EXPECT_EQ(p.step_progress, 0.0f);

    tick(game);
    // Each later tick adds 0.1.
    EXPECT_EQ(p.step_progress, 0.1f);
    for (int t = 2; t <= 10; ++t)
        tick(game);
    // Single-precision sums: just over 1 after ten additions, not 1 exactly.
    EXPECT_EQ(p.step_progress, 1.00000012f);
    // Progress has passed 1, yet the column changes only on the following tick.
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
    // The new click comes mid-step, five ticks after the first.
    click_cell(game, {0, 2});
    tick(game);
    EXPECT_EQ(game.board.player.target_column, 0);
    EXPECT_EQ(game.board.player.target_row, 2);
    // The step under way goes on: the character never stops between cells.
    EXPECT_EQ(game.board.player.direction, Direction::Right);
    const std::vector<Cell> expected = {{1, 0}, {0, 0}, {0, 1}, {0, 2}};
    // The step toward (1,0) finishes before the new route starts, so the path goes back through
    // (0,0). 5 + 44 ticks cover the rest of that step and three more.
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
    // The facing stays Down, so a click on the player's own cell doesn't turn the character
    // either.
    EXPECT_EQ(game.board.player.direction, Direction::Down);
    destroy_board(game.board);
}

// ---- Pointer, hover cell and clicks ----------------------------------------------

struct PointerCase {
    const char* name;
    // Passed to build_game. The table's wide cases give a span of 7 to 839, 832 pixels or thirteen
    // 64-pixel columns, so x 838 gives (838 - 7) / 64 = 12.98, column 12, and 839 gives column 13,
    // off the board.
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
    // Placing the player at (4,3) makes an unchanged target recognisable.
    place_player(game, {4, 3});
    game.pointer_x = c.x;
    game.pointer_y = c.y;
    if (c.press)
        game.input.buttons[0] = INPUT_HELD | INPUT_PRESSED;
    tick(game);
    // Cells are 64 pixels: (605 - 29) / 9 and (398 - 14) / 6. The expected hovers fit the offset
    // divided by 64 and rounded toward zero. x 19 gives -0.16, column 0, so ten pixels off still
    // counts, while x -36 gives -1.02, column -1. y 397.9 gives 5.998, row 5, and 398 gives row 6.
    EXPECT_EQ(game.hover_column, c.hover.column);
    EXPECT_EQ(game.hover_row, c.hover.row);
    const Player& p = game.board.player;
    const Cell target{p.target_column, p.target_row};
    const Cell unchanged{4, 3};
    // A press moves the target only to a hover cell on the board. A press off it, or no press at
    // all, leaves the target on the player.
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
    // The hover is recomputed each tick from the pointer alone: x 100 gives (100 - 29) / 64 = 1.1,
    // column 1, and x 200 gives 2.67, column 2.
    tick(game);
    EXPECT_EQ(game.hover_column, 2);
    EXPECT_EQ(game.hover_row, 1);
    destroy_board(game.board);
}

// ---- The keyboard walk ----------------------------------------------------------

// What reaches the input before a given tick: a direction key pressed (and
// held), let go, or pressed and let go between two ticks; or a click on a cell.
enum class KeyOp { Press, Release, Tap, Click };

struct KeyAction {
    int tick;
    KeyOp op;
    KeySlot slot; // for Click, unused
    Cell cell;    // for Click only
};

constexpr KeyAction press(int tick, KeySlot slot) {
    return {tick, KeyOp::Press, slot, {0, 0}};
}
constexpr KeyAction let_go(int tick, KeySlot slot) {
    return {tick, KeyOp::Release, slot, {0, 0}};
}
constexpr KeyAction tap(int tick, KeySlot slot) {
    return {tick, KeyOp::Tap, slot, {0, 0}};
}
constexpr KeyAction click(int tick, Cell cell) {
    // The slot is filled only because the struct needs one; apply never reads it for Click.
    return {tick, KeyOp::Click, KeySlot::Up, cell};
}

// A cell the character entered and the tick it entered it on.
struct Entry {
    Cell cell;
    int tick;
};

// The tick is compared too, so a right cell entered at the wrong time fails.
bool operator==(const Entry& a, const Entry& b) {
    return a.cell == b.cell && a.tick == b.tick;
}
std::ostream& operator<<(std::ostream& os, const Entry& e) {
    return os << e.cell << "@" << e.tick;
}

struct KeyWalkCase {
    const char* name;
    Cell start;
    std::vector<Blocker> blockers;
    std::vector<KeyAction> actions;
    std::vector<Entry> entered;
};

const KeySlot UP = KeySlot::Up, DOWN = KeySlot::Down, LEFT = KeySlot::Left;
const KeySlot RIGHT = KeySlot::Right;

// The board is 9 x 6 and empty but for the blockers. A step chosen on tick T
// enters its cell on tick T + 11; a key down from tick 0 walks on from tick
// 15 (KEY_REPEAT_DELAY_TICKS), its second cell entered on tick 26.
const KeyWalkCase KEY_WALK_CASES[] = {
    // name, start, cells set by hand, input before each tick, cells entered and when
    {"tap_walks_one_cell", {2, 2}, {}, {tap(0, RIGHT)}, {{{3, 2}, 11}}},
    {"tap_up_walks_up", {2, 2}, {}, {tap(0, UP)}, {{{2, 1}, 11}}},
    {"down_a_fifth_of_a_second_walks_one_cell",
     {2, 2},
     {},
     {press(0, RIGHT), let_go(12, RIGHT)},
     {{{3, 2}, 11}}},
    {"down_until_just_short_of_the_delay_walks_one_cell",
     {2, 2},
     {},
     {press(0, RIGHT), let_go(15, RIGHT)},
     {{{3, 2}, 11}}},
    {"down_through_the_delay_walks_on",
     {2, 2},
     {},
     {press(0, RIGHT), let_go(16, RIGHT)},
     {{{3, 2}, 11}, {{4, 2}, 26}}},
    {"held_walks_on_and_the_last_step_finishes",
     {2, 2},
     {},
     {press(0, RIGHT), let_go(30, RIGHT)},
     {{{3, 2}, 11}, {{4, 2}, 26}, {{5, 2}, 37}}},
    {"held_stops_before_scenery",
     {2, 2},
     {{{5, 2}, 3}},
     {press(0, RIGHT)},
     {{{3, 2}, 11}, {{4, 2}, 26}}},
    {"held_stops_at_the_edge", {6, 2}, {}, {press(0, RIGHT)}, {{{7, 2}, 11}, {{8, 2}, 26}}},
    {"pressed_again_the_delay_starts_again",
     {2, 2},
     {},
     {press(0, RIGHT), let_go(5, RIGHT), press(8, RIGHT), let_go(23, RIGHT)},
     {{{3, 2}, 11}, {{4, 2}, 22}}},
    {"into_scenery_nothing_happens", {2, 2}, {{{2, 1}, 1}}, {tap(0, UP)}, {}},
    {"off_the_board_nothing_happens", {0, 0}, {}, {tap(0, UP), tap(20, LEFT)}, {}},
    {"word_tiles_do_not_block",
     {2, 2},
     {{{3, 2}, 0x100}},
     {tap(0, RIGHT), tap(11, RIGHT)},
     {{{3, 2}, 11}, {{4, 2}, 22}}},
    {"a_tap_during_a_step_is_kept_for_the_next",
     {2, 2},
     {},
     {tap(0, RIGHT), tap(5, DOWN)},
     {{{3, 2}, 11}, {{3, 3}, 22}}},
    {"of_two_taps_during_a_step_the_last_is_kept",
     {2, 2},
     {},
     {tap(0, RIGHT), tap(3, DOWN), tap(6, UP)},
     {{{3, 2}, 11}, {{3, 1}, 22}}},
    {"two_in_one_tick_up_first", {2, 2}, {}, {tap(0, RIGHT), tap(0, UP)}, {{{2, 1}, 11}}},
    {"last_pressed_leads_then_the_other_held",
     {2, 2},
     {},
     {press(0, RIGHT), press(5, DOWN), let_go(30, DOWN), let_go(50, RIGHT)},
     {{{3, 2}, 11}, {{3, 3}, 22}, {{3, 4}, 33}, {{4, 4}, 44}, {{5, 4}, 55}}},
    {"a_click_takes_over_from_a_held_key",
     {2, 2},
     {},
     {press(0, RIGHT), click(5, {2, 5})},
     {{{3, 2}, 11}, {{2, 2}, 22}, {{2, 3}, 33}, {{2, 4}, 44}, {{2, 5}, 55}}},
    {"a_click_in_the_same_tick_wins",
     {2, 2},
     {},
     {press(0, RIGHT), click(0, {2, 3})},
     {{{2, 3}, 11}}},
    {"a_key_held_through_a_click_walks_after_a_new_press",
     {2, 2},
     {},
     {press(0, RIGHT), click(0, {2, 2}), press(40, RIGHT), let_go(45, RIGHT)},
     {{{3, 2}, 51}}},
    {"a_key_takes_over_from_a_click_after_its_step",
     {2, 2},
     {},
     {click(0, {7, 2}), tap(5, DOWN)},
     {{{3, 2}, 11}, {{3, 3}, 22}}},
    {"a_blocked_key_still_ends_the_click_walk",
     {2, 2},
     {{{3, 1}, 4}},
     {click(0, {7, 2}), tap(5, UP)},
     {{{3, 2}, 11}}},
};

void PrintTo(const KeyWalkCase& c, std::ostream* os) {
    *os << c.name;
}

class KeyWalkTable : public ::testing::TestWithParam<KeyWalkCase> {};

void apply(GameState& game, const KeyAction& a) {
    // Press overwrites the word with held and pressed. Release clears only held, so an unread
    // pressed bit stays. Tap sets pressed with held cleared, a press and release both between two
    // ticks. Click goes through button 0, not a key word.
    uint32_t& word = key_word(game.input, a.slot);
    switch (a.op) {
    case KeyOp::Press:
        word = INPUT_HELD | INPUT_PRESSED;
        break;
    case KeyOp::Release:
        word &= ~INPUT_HELD;
        break;
    case KeyOp::Tap:
        word |= INPUT_PRESSED;
        word &= ~INPUT_HELD;
        break;
    case KeyOp::Click:
        click_cell(game, a.cell);
        break;
    }
}

TEST_P(KeyWalkTable, CellsEnteredAndWhen) {
    const KeyWalkCase& c = GetParam();
    GameState game;
    build_game(game, 1);
    place_player(game, c.start);
    for (const Blocker& b : c.blockers)
        game.board.cells[size_t(b.cell.column)][size_t(b.cell.row)] = b.code;
    std::vector<Entry> entered;
    Cell at = player_cell(game);
    // 120 ticks covers the latest expected entry, (5,4) at 55.
    for (int t = 0; t < 120; ++t) {
        // Actions run before the tick with their number, so let_go(15) releases before tick 15
        // runs. With the 15-tick repeat delay from a press at 0, the key must still be held on
        // tick 15 for a second step, which then enters at 15 + 11 = 26.
        for (const KeyAction& a : c.actions)
            if (a.tick == t)
                apply(game, a);
        tick(game);
        if (!(player_cell(game) == at)) {
            at = player_cell(game);
            // The entry takes the number of the tick that moved the character, the same numbering
            // as the actions: tap(0) enters its cell at 11.
            entered.push_back({at, t});
        }
    }
    // For example, in pressed_again the press at 8 comes mid-step and is kept for the next step,
    // which enters (4,2) at 22. Its delay restarts, reaching 8 + 15 = 23, but the release before
    // tick 23 comes first, so there is no third cell.
    EXPECT_EQ(entered, c.entered);
    // The character never stops between cells, and ends standing still.
    EXPECT_FALSE(game.board.player.stepping);
    // This holds even in cases where a key is never let go, or a key cuts a click walk short, so
    // those walks too must end on the destination.
    EXPECT_TRUE(standing_on_destination(game.board.player));
    destroy_board(game.board);
}

INSTANTIATE_TEST_SUITE_P(Cases, KeyWalkTable, ::testing::ValuesIn(KEY_WALK_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
