/*
 * Tests the board code: the geometry board_geometry derives from a horizontal margin, the empty
 * board create_board makes, and above all generate_level. generate_level is checked against
 * replay_level, an independent replay of the placement rule run on a copy of the random stream, so
 * both the cells and where the stream ends can be compared. Each parameterised suite takes a table
 * of cases through GetParam and names each case with PrintTo and a name lambda. The invariant
 * helpers check three things on a generated board: each expected code appears once, the player's
 * row and column stay empty, and a flood fill from the player reaches every word tile.
 */
#include "game/board.h"
#include "game/game_state.h"
#include "game/particles.h"
#include "game_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// ---- Geometry -------------------------------------------------------------

struct GeometryCase {
    const char* name;
    // Horizontal margin handed to board_geometry; the three fields after it are what that margin
    // must yield.
    float margin_x;
    int32_t width;
    int32_t columns;
    int32_t left;
};

// Margins 0 and 0.3 give the same width of 634, while 0.5 gives 635, so the width moves in whole
// units and the step lies between 0.3 and 0.5.
const GeometryCase GEOMETRY_CASES[] = {
    // name            margin_x  width  columns  left
    {"four_by_three", 0.0f, 634, 9, 29},
    {"sixteen_by_nine", 106.666664f, 847, 13, 7},
    {"sixteen_by_ten", 64.0f, 762, 11, 29},
    {"margin_truncated", 0.3f, 634, 9, 29}, // 0.6 truncates, it is not rounded
    {"one_more_unit", 0.5f, 635, 9, 29},
    {"just_short_of_a_column", 31.9f, 697, 10, 28},
};

// Prints only the case name, so a failing case reads by name in gtest's output instead of as a
// dump of the struct's bytes.
void PrintTo(const GeometryCase& c, std::ostream* os) {
    *os << c.name;
}

class Geometry : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(Geometry, FromMargin) {
    const GeometryCase& c = GetParam();
    const BoardGeometry g = board_geometry(c.margin_x);
    EXPECT_EQ(g.width, c.width);
    EXPECT_EQ(g.columns, c.columns);
    EXPECT_EQ(g.board_left, c.left);
}

// The lambda turns each case's name into the test's suffix, for example
// Margins/Geometry.FromMargin/four_by_three.
INSTANTIATE_TEST_SUITE_P(Margins, Geometry, ::testing::ValuesIn(GEOMETRY_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Board, CreateMakesAnEmptyGridWithThePlayerAtHome) {
    Board board = create_board(13);
    ASSERT_EQ(board.cells.size(), 13u);
    for (const auto& column : board.cells) {
        ASSERT_EQ(column.size(), size_t(BOARD_ROWS));
        for (CellCode cell : column)
            EXPECT_EQ(cell, 0);
    }
    // Only the column count comes from the argument; the row count is the fixed six.
    EXPECT_EQ(board.columns, 13);
    EXPECT_EQ(board.rows, 6);
    EXPECT_EQ(board.set_count, 0);
    EXPECT_TRUE(board.sets.empty());
    EXPECT_EQ(board.player.direction, Direction::Down);
    EXPECT_EQ(board.player.column, 0);
    EXPECT_EQ(board.player.row, 0);
    EXPECT_EQ(board.player.target_column, 0);
    EXPECT_EQ(board.player.target_row, 0);
    EXPECT_FALSE(board.player.stepping);
    // destroy_board must empty cells, which the next line checks on the same object.
    destroy_board(board);
    EXPECT_TRUE(board.cells.empty());
}

// ---- The generator's draws --------------------------------------------------

// Seed 1500000000 draws 6, 2, 8, 5, 4, 2 for the moduli 9, 6, 9, 6, 9, 6.
struct Placement {
    int column;
    int row;
    CellCode code;
};

struct KnownDrawCase {
    const char* name;
    int player_column;
    int player_row;
    // Up to three placements; a column of -1 marks a slot the case does not pin, and the loop
    // below skips it.
    Placement expected[3];
};

// With the player at (0, 0) each attempt lands, so the codes take the cells in draw order. With
// the player in column 6, the attempt at (6, 2) is refused, so 0x100 moves to (8, 5). With the
// player in row 2, (6, 2) and (4, 2) are both refused and only (8, 5) is known.
const KnownDrawCase KNOWN_DRAW_CASES[] = {
    // name, player column and row, the first three placements
    {"all_accepted", 0, 0, {{6, 2, 0x100}, {8, 5, 0x101}, {4, 2, 0x102}}},
    // (6, 2) is in the player's column: its two draws are spent all the same.
    {"player_column_rejects", 6, 0, {{8, 5, 0x100}, {4, 2, 0x101}, {-1, -1, 0}}},
    {"player_row_rejects_two", 0, 2, {{8, 5, 0x100}, {-1, -1, 0}, {-1, -1, 0}}},
};

void PrintTo(const KnownDrawCase& c, std::ostream* os) {
    *os << c.name;
}

class KnownDraws : public ::testing::TestWithParam<KnownDrawCase> {};

TEST_P(KnownDraws, ColumnThenRowTwoDrawsPerAttempt) {
    const KnownDrawCase& c = GetParam();
    GameState game;
    build_game(game, 1);
    // The player's cell is set before generation, because the rule refuses that cell's column and
    // row.
    game.board.player.column = c.player_column;
    game.board.player.row = c.player_row;
    generate_level(game.rng, game.board, game.poems, 0);
    for (const Placement& p : c.expected) {
        if (p.column < 0)
            continue;
        // Cells are indexed column first, then row.
        EXPECT_EQ(game.board.cells[size_t(p.column)][size_t(p.row)], p.code)
            << "cell " << p.column << "," << p.row;
    }
    destroy_board(game.board);
}

INSTANTIATE_TEST_SUITE_P(Seed1500000000, KnownDraws, ::testing::ValuesIn(KNOWN_DRAW_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// An independent replay of the placement rule on a copy of the generator: the
// cells it expects and where the stream stands afterwards.
struct Replay {
    std::vector<std::vector<CellCode>> cells;
    Rng rng;
};

// The generator is taken by value, so the replay advances its own copy and the caller's stream is
// left as it was.
Replay replay_level(Rng rng, int columns, int player_column, int player_row, int level) {
    Replay replay{
        std::vector<std::vector<CellCode>>(size_t(columns), std::vector<CellCode>(BOARD_ROWS, 0)),
        rng};
    // Codes are placed in this order: the three word tiles of each set, 0x100 + 16*s + k, then
    // scenery 1 to 5. At level 0 that is 0x100, 0x101, 0x102, 1, 2, 3, 4, 5, eight codes in all.
    std::vector<CellCode> codes;
    for (int s = 0; s <= level; ++s)
        for (int k = 0; k < 3; ++k)
            codes.push_back(0x100 + 16 * s + k);
    for (CellCode c = 1; c <= 5; ++c)
        codes.push_back(c);
    for (CellCode code : codes) {
        // Each attempt spends two draws, the column first, and repeats until a cell is accepted; a
        // refused attempt keeps its draws spent.
        for (;;) {
            const uint64_t col = next_u64(replay.rng) % uint64_t(columns);
            const uint64_t row = next_u64(replay.rng) % uint64_t(BOARD_ROWS);
            CellCode& cell = replay.cells[col][row];
            // A cell is refused if it is taken or if it shares the player's column or row.
            if (cell == 0 && int(col) != player_column && int(row) != player_row) {
                cell = code;
                break;
            }
        }
    }
    return replay;
}

// The particles take their draws first, so the board is laid out from wherever they left the
// stream.
void prewarm_and_generate(GameState& game) {
    prewarm_particles_of(game);
    generate_level(game.rng, game.board, game.poems, 0);
}

struct StreamCase {
    const char* name;
    uint64_t seed;
    float margin_x;
};

const StreamCase STREAM_CASES[] = {
    // name                seed          margin_x
    {"known_seed_4_3", 1500000000ULL, 0.0f},
    {"known_seed_16_9", 1500000000ULL, 106.666664f},
    {"other_seed_4_3", 1765843200ULL, 0.0f},
    {"other_seed_16_10", 1765843201ULL, 64.0f},
};

void PrintTo(const StreamCase& c, std::ostream* os) {
    *os << c.name;
}

class Stream : public ::testing::TestWithParam<StreamCase> {};

TEST_P(Stream, PrewarmTakesThreeDrawsAParticleThenBoardZeroFollows) {
    const StreamCase& c = GetParam();
    GameState game;
    build_game(game, 4, c.seed, c.margin_x);
    // A copy taken before prewarming, advanced by hand at three draws per particle; with 50
    // particles that is 150 draws. Its state must then equal the game's.
    Rng expected = game.rng;
    prewarm_particles_of(game);
    for (size_t i = 0; i < 3 * game.falling.particles.size(); ++i)
        next_u64(expected);
    ASSERT_EQ(game.rng.s0, expected.s0);
    ASSERT_EQ(game.rng.s1, expected.s1);

    // The replay starts from the same state generate_level is about to use, with the player at
    // home, so both the cells and the final stream state must agree.
    const Replay replay = replay_level(game.rng, game.board.columns, 0, 0, 0);
    generate_level(game.rng, game.board, game.poems, 0);
    EXPECT_EQ(game.board.cells, replay.cells);
    EXPECT_EQ(game.rng.s0, replay.rng.s0);
    EXPECT_EQ(game.rng.s1, replay.rng.s1);
    destroy_board(game.board);
}

TEST_P(Stream, TwoGamesOfOneSeedGiveTheSameParticlesAndBoard) {
    const StreamCase& c = GetParam();
    GameState a;
    GameState b;
    build_game(a, 4, c.seed, c.margin_x);
    build_game(b, 4, c.seed, c.margin_x);
    prewarm_and_generate(a);
    prewarm_and_generate(b);

    ASSERT_EQ(a.falling.particles.size(), b.falling.particles.size());
    for (size_t i = 0; i < a.falling.particles.size(); ++i) {
        const Particle& p = a.falling.particles[i];
        const Particle& q = b.falling.particles[i];
        // Floats are compared exactly, since the same draws must give bit-identical particles; the
        // index is printed on failure.
        ASSERT_TRUE(p.x == q.x && p.y == q.y && p.vx == q.vx && p.scale == q.scale) << i;
    }
    EXPECT_EQ(a.board.cells, b.board.cells);
    destroy_board(a.board);
    destroy_board(b.board);
}

TEST_P(Stream, PrewarmShiftsTheFirstBoard) {
    const StreamCase& c = GetParam();
    GameState warmed;
    GameState cold;
    build_game(warmed, 1, c.seed, c.margin_x);
    build_game(cold, 1, c.seed, c.margin_x);
    prewarm_and_generate(warmed);
    generate_level(cold.rng, cold.board, cold.poems, 0);
    // The cold game lays out from the unprewarmed stream; for these seeds the two boards differ,
    // which shows the prewarm's draws come before the board's.
    EXPECT_NE(warmed.board.cells, cold.board.cells);
    destroy_board(warmed.board);
    destroy_board(cold.board);
}

INSTANTIATE_TEST_SUITE_P(Seeds, Stream, ::testing::ValuesIn(STREAM_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Invariants of every board -------------------------------------------------

struct InvariantCase {
    const char* name;
    float margin_x;
    int player_column;
    int player_row;
};

const InvariantCase INVARIANT_CASES[] = {
    // name                 margin_x     player column, row
    {"nine_columns_home", 0.0f, 0, 0},
    {"nine_columns_middle", 0.0f, 4, 3},
    {"nine_columns_far_corner", 0.0f, 8, 5},
    {"thirteen_columns_home", 106.666664f, 0, 0},
    {"thirteen_columns_edge", 106.666664f, 12, 2},
};

void PrintTo(const InvariantCase& c, std::ostream* os) {
    *os << c.name;
}

class Invariants : public ::testing::TestWithParam<InvariantCase> {};

// Cells the character can walk to from where it stands: floor and word tiles.
std::vector<std::vector<bool>> walkable_from_player(const std::vector<std::vector<CellCode>>& cells,
                                                    const Player& player) {
    const int columns = int(cells.size());
    // A depth-first flood using a stack. The player's own cell counts as reached whatever it
    // holds; a neighbour is entered only if it lies inside the grid, is unseen and passes
    // is_free_cell.
    std::vector<std::vector<bool>> seen(cells.size(), std::vector<bool>(BOARD_ROWS, false));
    std::vector<std::pair<int, int>> pending{{player.column, player.row}};
    seen[size_t(player.column)][size_t(player.row)] = true;
    while (!pending.empty()) {
        auto [c, r] = pending.back();
        pending.pop_back();
        const std::pair<int, int> next[] = {{c + 1, r}, {c - 1, r}, {c, r + 1}, {c, r - 1}};
        for (auto [nc, nr] : next) {
            if (nc < 0 || nc >= columns || nr < 0 || nr >= BOARD_ROWS ||
                seen[size_t(nc)][size_t(nr)])
                continue;
            if (!is_free_cell(cells[size_t(nc)][size_t(nr)]))
                continue;
            seen[size_t(nc)][size_t(nr)] = true;
            pending.push_back({nc, nr});
        }
    }
    return seen;
}

// Returns false as soon as a word tile is found that the flood did not reach. For example, a tile
// at (8, 5) whose neighbours (7, 5) and (8, 4) both hold scenery is unreached.
bool every_tile_walkable(const std::vector<std::vector<CellCode>>& cells, const Player& player) {
    const auto seen = walkable_from_player(cells, player);
    for (size_t c = 0; c < cells.size(); ++c)
        for (size_t r = 0; r < BOARD_ROWS; ++r)
            if (is_word_tile(cells[c][r]) && !seen[c][r])
                return false;
    return true;
}

void expect_board_holds_level(const Board& board, int level) {
    const Player& player = board.player;
    // Counts of each nonzero code on the board; comparing this map with the wanted one catches
    // missing codes, doubled codes and stray codes in one step.
    std::map<CellCode, int> seen;
    for (int c = 0; c < board.columns; ++c)
        for (int r = 0; r < board.rows; ++r) {
            const CellCode code = board.cells[size_t(c)][size_t(r)];
            if (code == 0)
                continue;
            seen[code] += 1;
            EXPECT_NE(c, player.column) << "code " << code << " in the player's column";
            EXPECT_NE(r, player.row) << "code " << code << " in the player's row";
        }
    // At level 2 this holds nine tile codes plus the five scenery codes, fourteen entries, each
    // with a count of 1.
    std::map<CellCode, int> wanted;
    for (int s = 0; s <= level; ++s)
        for (int k = 0; k < 3; ++k)
            wanted[word_tile_code(s, k)] = 1;
    for (CellCode code = 1; code <= 5; ++code)
        wanted[code] = 1;
    // Each code exactly once and nothing else: no cell is shared, no code of an
    // earlier board is left over.
    EXPECT_EQ(seen, wanted);
    EXPECT_EQ(board.cells[size_t(player.column)][size_t(player.row)], 0);
    EXPECT_TRUE(every_tile_walkable(board.cells, player)) << "a word tile is walled in";

    // There is one word set for each level up to and including the current one, each with three
    // uncollected slots indexed 0 to 2 and not yet complete.
    ASSERT_EQ(board.set_count, level + 1);
    ASSERT_EQ(board.sets.size(), size_t(level + 1));
    for (const WordSet& set : board.sets) {
        EXPECT_FALSE(set.complete);
        ASSERT_EQ(set.slot_count, 3);
        ASSERT_EQ(set.slots.size(), 3u);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(set.slots[size_t(k)].index, k);
            EXPECT_FALSE(set.slots[size_t(k)].collected);
        }
    }
}

TEST_P(Invariants, EveryLevelInTurn) {
    const InvariantCase& c = GetParam();
    GameState game;
    // Six poems are given so that every level up to LAST_LEVEL has a poem for each of its sets.
    build_game(game, 6, FIXTURE_SEED, c.margin_x);
    game.board.player.column = c.player_column;
    game.board.player.row = c.player_row;
    prewarm_particles_of(game);
    // Levels are laid out in turn on one board and one stream, so each call must first clear what
    // the level before left behind.
    for (int level = 0; level <= LAST_LEVEL; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        generate_level(game.rng, game.board, game.poems, level);
        expect_board_holds_level(game.board, level);
        EXPECT_EQ(game.board.rows, 6);
        // Play it out, so the next level has something to reset.
        for (WordSet& set : game.board.sets) {
            set.complete = true;
            for (WordSlot& slot : set.slots)
                slot.collected = true;
        }
    }
    destroy_board(game.board);
}

TEST_P(Invariants, ManySeedsAtTheLastLevel) {
    const InvariantCase& c = GetParam();
    // 200 seeds, each in a fresh game, going straight to the last level without prewarming.
    for (uint64_t seed = 1700000000ULL; seed < 1700000200ULL; ++seed) {
        GameState game;
        build_game(game, 4, seed, c.margin_x);
        game.board.player.column = c.player_column;
        game.board.player.row = c.player_row;
        generate_level(game.rng, game.board, game.poems, LAST_LEVEL);
        SCOPED_TRACE("seed " + std::to_string(seed));
        expect_board_holds_level(game.board, LAST_LEVEL);
        destroy_board(game.board);
        // Stops at the first failing seed, so one fault does not repeat its failures 200 times.
        if (HasFailure())
            return;
    }
}

INSTANTIATE_TEST_SUITE_P(Boards, Invariants, ::testing::ValuesIn(INVARIANT_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// A stream that has stopped varying (a state of two zero words draws 0 for
// ever) is refused cell after cell; the generator still returns, with a whole
// board that can be finished. Run first in a child process of its own under an
// alarm, so a generator that never returns fails the test instead of hanging it.
class ZeroStreamDeathTest : public ::testing::TestWithParam<InvariantCase> {};

bool zero_stream_boards_whole(const InvariantCase& c) {
    GameState game;
    build_game(game, 6, FIXTURE_SEED, c.margin_x);
    // An all-zero state, which the comment above says draws 0 on every call.
    game.rng = Rng{0, 0};
    game.board.player.column = c.player_column;
    game.board.player.row = c.player_row;
    bool whole = true;
    for (int level = 0; level <= LAST_LEVEL; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        generate_level(game.rng, game.board, game.poems, level);
        expect_board_holds_level(game.board, level);
        // HasFailure is static and reports failures anywhere in the current test, so once a level
        // fails, whole stays false.
        whole = whole && !::testing::Test::HasFailure();
    }
    destroy_board(game.board);
    return whole;
}

TEST_P(ZeroStreamDeathTest, GenerationEndsWithAWholeBoard) {
    const InvariantCase& c = GetParam();
    // The block runs in a child process. alarm(10) ends a hung child by signal, which is not exit
    // code 0. std::_Exit leaves with the result and runs no destructors or atexit handlers.
    ASSERT_EXIT(
        {
            alarm(10);
            std::_Exit(zero_stream_boards_whole(c) ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    // Runs again in this process, so any failing expectation shows here with its level trace; the
    // child reports only its exit code. This line is reached only after the child exited 0.
    zero_stream_boards_whole(c);
}

INSTANTIATE_TEST_SUITE_P(Boards, ZeroStreamDeathTest, ::testing::ValuesIn(INVARIANT_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// The bounds are far above what a working stream needs: over many seeds and
// every level, the boards are exactly those of the plain rule, laid out again
// from the stream while a tile is walled in.
TEST(Board, BoundsNeverChangeTheBoardOfAWorkingSeed) {
    // The fields in order are step_progress, direction, column, row, target column, target row and
    // stepping, so this is the player at (0, 0) facing down.
    const Player home{0.0f, Direction::Down, 0, 0, 0, 0, false};
    for (uint64_t seed = 1700000000ULL; seed < 1700002000ULL; ++seed) {
        for (int level = 0; level <= LAST_LEVEL; ++level) {
            Rng rng;
            seed_from_value(rng, seed);
            Replay plain = replay_level(rng, 9, 0, 0, level);
            // Each redraw continues from where the walled-in layout's draws ended, as plain.rng is
            // passed on.
            while (!every_tile_walkable(plain.cells, home))
                plain = replay_level(plain.rng, 9, 0, 0, level);
            GameState game;
            build_game(game, 4, seed);
            generate_level(game.rng, game.board, game.poems, level);
            ASSERT_EQ(game.board.cells, plain.cells) << "seed " << seed << ", level " << level;
            // Only s0 is compared here; the cells must already match before it is checked.
            ASSERT_EQ(game.rng.s0, plain.rng.s0) << "seed " << seed << ", level " << level;
            destroy_board(game.board);
        }
    }
}

// The plain placement rule now and then walls a word tile in behind scenery
// (about one board in a hundred on 9 columns). Such a layout is drawn again
// from where the stream stands, so the board differs from the plain rule only
// then, and the new layout follows the old one's draws.
TEST(Board, WalledInLayoutIsDrawnAgainFromTheStream) {
    int found = 0;
    // Searches up to 20000 seeds and stops once three walled-in plain layouts have been checked.
    for (uint64_t seed = 1700000000ULL; seed < 1700020000ULL && found < 3; ++seed) {
        Rng rng;
        seed_from_value(rng, seed);
        const Player home{0.0f, Direction::Down, 0, 0, 0, 0, false};
        const Replay plain = replay_level(rng, 9, 0, 0, LAST_LEVEL);
        // Seeds whose plain layout leaves every tile reachable are skipped; this test concerns
        // only the redraw.
        if (every_tile_walkable(plain.cells, home))
            continue;
        ++found;
        SCOPED_TRACE("seed " + std::to_string(seed));
        GameState game;
        build_game(game, 4, seed);
        generate_level(game.rng, game.board, game.poems, LAST_LEVEL);
        expect_board_holds_level(game.board, LAST_LEVEL);
        // The generator must not keep the walled-in layout.
        EXPECT_NE(game.board.cells, plain.cells);
        // The next layout starts where the walled one's draws ended.
        Replay again = replay_level(plain.rng, 9, 0, 0, LAST_LEVEL);
        while (!every_tile_walkable(again.cells, home))
            again = replay_level(again.rng, 9, 0, 0, LAST_LEVEL);
        EXPECT_EQ(game.board.cells, again.cells);
        EXPECT_EQ(game.rng.s0, again.rng.s0);
        EXPECT_EQ(game.rng.s1, again.rng.s1);
        destroy_board(game.board);
    }
    EXPECT_EQ(found, 3) << "no walled-in layout among the seeds tried";
}

TEST(Board, GenerationLeavesThePlayerAlone) {
    GameState game;
    build_game(game, 2);
    // A player caught mid-step at (3, 4), facing left and halfway through; generation must leave
    // every field of it unchanged.
    game.board.player = Player{0.5f, Direction::Left, 3, 4, 3, 4, true};
    generate_level(game.rng, game.board, game.poems, 1);
    const Player& p = game.board.player;
    EXPECT_EQ(p.step_progress, 0.5f);
    EXPECT_EQ(p.direction, Direction::Left);
    EXPECT_EQ(p.column, 3);
    EXPECT_EQ(p.row, 4);
    EXPECT_EQ(p.target_column, 3);
    EXPECT_EQ(p.target_row, 4);
    EXPECT_TRUE(p.stepping);
    destroy_board(game.board);
}

// The loop never asks for a board with more poems than the collection has; if
// it did, a word set without a poem would send the reveal past the end.
TEST(Board, NeverMakesAWordSetWithoutAPoem) {
    // Level 3 asks for four word sets, but the game holds only 0, 1 or 2 poems; the set count must
    // follow the poem count, including the case with no poems at all.
    for (int poems = 0; poems <= 2; ++poems) {
        GameState game;
        build_game(game, poems);
        generate_level(game.rng, game.board, game.poems, 3);
        EXPECT_EQ(game.board.set_count, poems) << poems << " poems";
        EXPECT_EQ(game.board.sets.size(), size_t(poems));
        int tiles = 0;
        int scenery = 0;
        for (const auto& column : game.board.cells)
            for (CellCode code : column) {
                tiles += is_word_tile(code) ? 1 : 0;
                // Codes 1 to 5 are the scenery, and all five are placed whatever the number of
                // sets.
                scenery += (code >= 1 && code <= 5) ? 1 : 0;
            }
        EXPECT_EQ(tiles, 3 * poems);
        EXPECT_EQ(scenery, 5);
        destroy_board(game.board);
    }
}

} // namespace
