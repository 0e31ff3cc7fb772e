/*
 * Tests that picking up word tiles shows a poem only once all three tiles of one set are taken,
 * and that a click on the shown poem dismisses it, moves to the next board, or ends the game.
 * Tiles whose set the board lacks are left on the board. The helpers skip walking: they stand the
 * character on a tile's cell and call collect_at_player directly. click drives update_reveal with
 * a fresh press and then clears it, as the loop does. Tests build a game from the fixture,
 * generate a board with start_board, and free it with destroy_board.
 */
#include "game/collection.h"
#include "game/game_state.h"
#include "game/loop.h"
#include "game/movement.h"
#include "game_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A position on the board, in the order board.cells is indexed: column first, then row.
struct Cell {
    int column;
    int row;
};

// Scans the board column by column for the code word_tile_code gives this set and slot, and
// returns the first match.
Cell find_tile(const GameState& game, int set, int slot) {
    const Board& board = game.board;
    for (int c = 0; c < board.columns; ++c)
        for (int r = 0; r < board.rows; ++r)
            if (board.cells[size_t(c)][size_t(r)] == word_tile_code(set, slot))
                return Cell{c, r};
    // With no match the test is marked failed but carries on with cell 0,0, so callers never have
    // to check for a miss.
    ADD_FAILURE() << "no tile for set " << set << " slot " << slot;
    return Cell{0, 0};
}

// Puts the character, standing, on the tile's cell as its destination and lets
// it pick the tile up, as the tick does on arrival.
void collect_tile(GameState& game, int set, int slot) {
    const Cell cell = find_tile(game, set, slot);
    Player& p = game.board.player;
    p.column = p.target_column = cell.column;
    p.row = p.target_row = cell.row;
    collect_at_player(game);
}

void collect_set(GameState& game, int set) {
    // Slots 0 to 2 make up a whole set, so this completes it and sets off the reveal.
    for (int slot = 0; slot < 3; ++slot)
        collect_tile(game, set, slot);
}

// One tick of the reveal as the loop runs it, with a fresh primary click.
RevealOutcome click(GameState& game) {
    // HELD with PRESSED is a press that began this tick; clearing it afterwards stops a later call
    // from seeing the same click again.
    game.input.buttons[0] = INPUT_HELD | INPUT_PRESSED;
    const RevealOutcome outcome = update_reveal(game);
    clear_pressed(game.input);
    return outcome;
}

// Whether a poem is shown is one bit of game.flags.
bool revealed(const GameState& game) {
    return (game.flags & POEM_REVEALED) != 0;
}

// The level also sets the board's size in sets: the tests expect set_count to be level + 1.
void start_board(GameState& game, int level) {
    game.level = level;
    generate_level(game.rng, game.board, game.poems, level);
}

// ---- Order of collection ------------------------------------------------------

struct OrderCase {
    const char* name;
    std::vector<int> slots;
    bool reveals;
};

// The order of slots does not matter; only the third distinct slot completes the set. For example,
// last_first shows nothing after slots 2 and 1, and shows the poem after slot 0. Two slots out of
// three never show it.
const OrderCase ORDER_CASES[] = {
    // name                  slots picked up, in order   reveals after the last
    {"in_order", {0, 1, 2}, true},
    {"middle_last", {0, 2, 1}, true},
    {"last_first", {2, 1, 0}, true},
    {"first_and_third_only", {0, 2}, false},
};

void PrintTo(const OrderCase& c, std::ostream* os) {
    *os << c.name;
}

class Order : public ::testing::TestWithParam<OrderCase> {};

TEST_P(Order, RevealOnlyOnTheThirdTile) {
    const OrderCase& c = GetParam();
    GameState game;
    build_game(game, 2);
    start_board(game, 0);
    for (size_t i = 0; i < c.slots.size(); ++i) {
        // Found before the pickup, because afterwards the cell holds 0 and find_tile would no
        // longer find it.
        const Cell cell = find_tile(game, 0, c.slots[i]);
        collect_tile(game, 0, c.slots[i]);
        EXPECT_TRUE(game.board.sets[0].slots[size_t(c.slots[i])].collected);
        EXPECT_EQ(game.board.cells[size_t(cell.column)][size_t(cell.row)], 0)
            << "the tile leaves the board";
        const bool last = i + 1 == c.slots.size();
        EXPECT_EQ(revealed(game), last && c.reveals) << "after tile " << i;
        EXPECT_EQ(game.board.sets[0].complete, last && c.reveals) << "after tile " << i;
    }
    // Expected to be 0 in every case, including first_and_third_only, where nothing is shown.
    EXPECT_EQ(game.revealed_set, 0);
    destroy_board(game.board);
}

INSTANTIATE_TEST_SUITE_P(Cases, Order, ::testing::ValuesIn(ORDER_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Progression -------------------------------------------------------------

TEST(Collection, BoardOneFinishingPoemOneFirst) {
    GameState game;
    build_game(game, 3);
    start_board(game, 1);

    // A level 1 board has sets 0 and 1. Finishing set 1 first shows its poem, but the board is
    // unfinished, so the click only dismisses it.
    collect_set(game, 1);
    ASSERT_TRUE(revealed(game));
    EXPECT_EQ(game.revealed_set, 1);
    // A copy of the grid, to show that the dismissing click does not regenerate the board.
    const auto cells_before = game.board.cells;
    EXPECT_EQ(click(game), RevealOutcome::Dismissed);
    EXPECT_FALSE(revealed(game));
    EXPECT_EQ(game.level, 1);
    EXPECT_EQ(game.board.cells, cells_before) << "an unfinished board stays";

    // Set 0 is the board's last unfinished set, so this click moves to level 2, whose board has
    // three sets.
    collect_set(game, 0);
    ASSERT_TRUE(revealed(game));
    EXPECT_EQ(game.revealed_set, 0);
    EXPECT_EQ(click(game), RevealOutcome::NextBoard);
    EXPECT_FALSE(revealed(game));
    EXPECT_EQ(game.level, 2);
    EXPECT_EQ(game.board.set_count, 3);
    destroy_board(game.board);
}

struct ProgressionCase {
    const char* name;
    int poems;
    int boards;
};

// The number of boards played is the smaller of the poem count and four. The last click returns
// GameOver, yet the level has already moved past the last board.
const ProgressionCase PROGRESSION_CASES[] = {
    // name               poems  boards played (also the final level)
    {"one_poem", 1, 1},   {"exactly_two_poems", 2, 2}, {"three_poems", 3, 3},
    {"four_poems", 4, 4}, {"more_than_four", 12, 4},
};

void PrintTo(const ProgressionCase& c, std::ostream* os) {
    *os << c.name;
}

class Progression : public ::testing::TestWithParam<ProgressionCase> {};

TEST_P(Progression, GameEndsAfterTheLastBoard) {
    const ProgressionCase& c = GetParam();
    GameState game;
    build_game(game, c.poems);
    start_board(game, 0);
    int boards = 1;
    bool ended = false;
    // The limit of five boards makes a game that never ends fail instead of looping forever.
    while (!ended && boards <= 5) {
        ASSERT_EQ(game.board.set_count, game.level + 1);
        ASSERT_LE(size_t(game.board.set_count), game.poems.size());
        for (int s = 0; s < game.board.set_count && !ended; ++s) {
            collect_set(game, s);
            ASSERT_TRUE(revealed(game));
            ASSERT_LT(size_t(game.revealed_set), game.poems.size());
            const int level = game.level;
            // GameOver stops both loops. Any other click that changes the level counts as one more
            // board.
            ended = click(game) == RevealOutcome::GameOver;
            if (!ended && game.level != level)
                boards += 1;
        }
    }
    EXPECT_TRUE(ended);
    EXPECT_EQ(boards, c.boards);
    // For example, four_poems plays levels 0 to 3 and ends at level 4.
    EXPECT_EQ(game.level, c.boards);
    // The last poem is still what a frame drawn before the game ends shows.
    EXPECT_TRUE(revealed(game));
    destroy_board(game.board);
}

INSTANTIATE_TEST_SUITE_P(Cases, Progression, ::testing::ValuesIn(PROGRESSION_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Collection, WithoutAClickThePoemStaysShown) {
    GameState game;
    build_game(game, 2);
    start_board(game, 0);
    collect_set(game, 0);
    // A button held down since before the reveal is not a click.
    game.input.buttons[0] = INPUT_HELD;
    // A button that is held but never newly pressed keeps returning Shown, for 600 ticks, and the
    // level stays at 0.
    for (int t = 0; t < 600; ++t)
        EXPECT_EQ(update_reveal(game), RevealOutcome::Shown);
    EXPECT_TRUE(revealed(game));
    EXPECT_EQ(game.level, 0);
    destroy_board(game.board);
}

TEST(Collection, OnlyTheDestinationIsCollected) {
    GameState game;
    build_game(game, 1);
    start_board(game, 0);
    // Only two tiles of set 0 remain, both on row 0: slot 0 at column 1 and slot 1 at column 3.
    clear_cells(game);
    game.board.cells[1][0] = word_tile_code(0, 0);
    game.board.cells[3][0] = word_tile_code(0, 1);
    // The fixture's fit is the identity: pixels are virtual units.
    game.input.mouse_x = int(cell_centre_x(game, 3));
    game.input.mouse_y = int(cell_centre_y(0));
    // A fresh press at the centre of column 3 makes that cell the destination; the ticks then walk
    // the character there.
    game.input.buttons[0] = INPUT_HELD | INPUT_PRESSED;
    for (int t = 0; t < 11 * 3 + 1; ++t)
        game_tick(game);
    ASSERT_EQ(game.board.player.column, 3);
    // Walking across a tile does not take it; only arriving on a cell does.
    EXPECT_EQ(game.board.cells[1][0], word_tile_code(0, 0)) << "passed over, left in place";
    EXPECT_FALSE(game.board.sets[0].slots[0].collected);
    EXPECT_EQ(game.board.cells[3][0], 0);
    EXPECT_TRUE(game.board.sets[0].slots[1].collected);
    EXPECT_FALSE(revealed(game));
    destroy_board(game.board);
}

// A code naming a set the board does not have must not reach past the sets or
// the poems; the tile is left alone. The sets a board has are its level + 1,
// whatever the collection holds beyond them.
struct AbsentSetCase {
    const char* name;
    int poems;
    int level;
    int set;
};

void PrintTo(const AbsentSetCase& c, std::ostream* os) {
    *os << c.name;
}

// For example, one_past_a_later_board has level 1, so the board has sets 0 and 1; set 2 is absent
// even though four poems are loaded. past_the_poems puts set 2 on the tile when only one poem
// exists.
const AbsentSetCase ABSENT_SET_CASES[] = {
    // name                          poems  level  set on the tile
    {"past_the_poems", 1, 0, 2},
    {"the_first_set_past_the_board", 4, 0, 1},
    {"far_past_the_board", 4, 0, 3},
    {"one_past_a_later_board", 4, 1, 2},
};

class AbsentSet : public ::testing::TestWithParam<AbsentSetCase> {};

TEST_P(AbsentSet, TileIsLeftAlone) {
    const AbsentSetCase& c = GetParam();
    GameState game;
    build_game(game, c.poems);
    start_board(game, c.level);
    ASSERT_EQ(game.board.set_count, c.level + 1);
    clear_cells(game);
    // collect_at_player looks only at the character's own cell, so the character is put on the
    // cell that holds the tile.
    game.board.player.column = game.board.player.row = 0;
    game.board.cells[0][0] = word_tile_code(c.set, 1);
    collect_at_player(game);
    EXPECT_EQ(game.board.cells[0][0], word_tile_code(c.set, 1));
    EXPECT_FALSE(revealed(game));
    destroy_board(game.board);
}

INSTANTIATE_TEST_SUITE_P(Cases, AbsentSet, ::testing::ValuesIn(ABSENT_SET_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
