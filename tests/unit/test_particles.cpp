#include "game/particles.h"
#include "game/collection.h"
#include "game/game_state.h"
#include "game/loop.h"
#include "game/movement.h"
#include "game_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

// Counts the allocations made while a test asks for it, so a test can show
// that an ordinary tick allocates nothing.
namespace {
bool counting_allocations = false;
long allocation_count = 0;
} // namespace

// GCC sees the replaced new and delete side by side and takes malloc/free
// inside them for a mismatch; the pair is consistent, so quiet that warning.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t size) {
    if (counting_allocations)
        ++allocation_count;
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr)
        std::abort();
    return p;
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
// The nothrow form too, which the tick source allocates with: left to the
// sanitizer's own, it would be freed here by a delete it never paired with.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (counting_allocations)
        ++allocation_count;
    return std::malloc(size == 0 ? 1 : size);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}

namespace {

// Stand-ins for the atlas's particle sprites: distinct addresses that nothing
// here ever draws or frees.
char sprite_tokens[PARTICLE_SPRITES];

void give_sprite_tokens(GameState& game) {
    for (int i = 0; i < PARTICLE_SPRITES; ++i)
        game.atlas.particle[i] = reinterpret_cast<ALLEGRO_BITMAP*>(&sprite_tokens[i]);
}

Particle still_particle(float x, float y, float vx) {
    return Particle{true, x, y, vx, 1.0f, nullptr, 0.5f, 0.0f};
}

// ---- Pre-warm -------------------------------------------------------------------

struct PrewarmCase {
    const char* name;
    float margin_x;
    int32_t limit;
};

const PrewarmCase PREWARM_CASES[] = {
    // name             margin_x     limit (64 * columns + 2 * board_left)
    {"nine_columns", 0.0f, 634},
    {"eleven_columns", 64.0f, 762},
    {"thirteen_columns", 106.666664f, 846},
};

void PrintTo(const PrewarmCase& c, std::ostream* os) {
    *os << c.name;
}

class Prewarm : public ::testing::TestWithParam<PrewarmCase> {};

TEST_P(Prewarm, TwentyFourRowsFromTheLeftEdge) {
    const PrewarmCase& c = GetParam();
    GameState game;
    build_game(game, 1, FIXTURE_SEED, c.margin_x);
    prewarm_particles_of(game);
    EXPECT_EQ(game.falling.tick_count, 462);

    // Split the queue, oldest first, into its rows.
    std::vector<std::vector<Particle>> rows;
    for (const Particle& p : game.falling.particles) {
        if (rows.empty() || rows.back().back().y != p.y)
            rows.emplace_back();
        rows.back().push_back(p);
    }
    ASSERT_EQ(rows.size(), 24u);
    for (size_t r = 0; r < rows.size(); ++r) {
        const std::vector<Particle>& row = rows[r];
        SCOPED_TRACE("row " + std::to_string(r));
        EXPECT_EQ(row.front().y, float(462 - 20 * int(r)));
        EXPECT_EQ(row.front().x, 0.0f);
        for (size_t i = 1; i < row.size(); ++i) {
            const float gap = row[i].x - row[i - 1].x;
            EXPECT_GE(gap, 10.0f);
            EXPECT_LE(gap, 29.0f);
        }
        EXPECT_LT(row.back().x, float(c.limit));
        EXPECT_GE(row.back().x, float(c.limit - 29)) << "the row reaches across";
        for (const Particle& p : row) {
            EXPECT_TRUE(p.alive);
            EXPECT_EQ(p.vy, 1.0f);
            EXPECT_EQ(p.angle, 0.0f);
            EXPECT_GE(p.vx, -1.0f);
            EXPECT_LE(p.vx, 0.99f);
            EXPECT_GE(p.scale, 0.5f);
            EXPECT_LE(p.scale, 0.99f);
        }
    }
    destroy_board(game.board);
}

INSTANTIATE_TEST_SUITE_P(Widths, Prewarm, ::testing::ValuesIn(PREWARM_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// Velocity, scale, spacing: three draws a particle in that order, the spacing
// drawn after the particle is appended, so the last of a row takes one too.
TEST(Particles, DrawOrderVelocityScaleSpacing) {
    GameState game;
    build_game(game, 1);
    Rng replay = game.rng;
    spawn_row_of(game, 7.0f);
    // Seed 1500000000 first yields 0xf8f418061ca16a56, 158 modulo 200.
    EXPECT_EQ(game.falling.particles.front().vx, 0.58f);

    int32_t cx = 0;
    for (const Particle& p : game.falling.particles) {
        const int32_t velocity = int32_t(next_u64(replay) % 200);
        const int32_t scale = int32_t(next_u64(replay) % 50);
        const int32_t spacing = int32_t(next_u64(replay) % 20);
        EXPECT_EQ(p.vx, float((velocity - 100) / 100.0));
        EXPECT_EQ(p.scale, float(scale / 100.0 + 0.5));
        EXPECT_EQ(p.x, float(cx));
        EXPECT_EQ(p.y, 7.0f);
        cx += 10 + spacing;
    }
    EXPECT_GE(cx, 634);
    EXPECT_EQ(game.rng.s0, replay.s0);
    EXPECT_EQ(game.rng.s1, replay.s1);
    destroy_board(game.board);
}

TEST(Particles, NextSpriteRunsOnAcrossRowsAndIntoPlay) {
    GameState game;
    build_game(game, 1);
    give_sprite_tokens(game);
    prewarm_particles_of(game);
    // No row starts the table afresh: the i-th particle born carries sprite i mod 8.
    for (size_t i = 0; i < game.falling.particles.size(); ++i)
        ASSERT_EQ(game.falling.particles[i].sprite, game.atlas.particle[i % PARTICLE_SPRITES]) << i;
    const size_t warmed = game.falling.particles.size();
    EXPECT_EQ(game.falling.next_sprite, int32_t(warmed % PARTICLE_SPRITES));

    for (int t = 1; t <= 19; ++t)
        step_particles_of(game);
    const auto first_of_play =
        std::find_if(game.falling.particles.begin(), game.falling.particles.end(),
                     [](const Particle& p) { return p.y == 0.0f; });
    ASSERT_NE(first_of_play, game.falling.particles.end());
    EXPECT_EQ(first_of_play->sprite, game.atlas.particle[warmed % PARTICLE_SPRITES]);
    destroy_board(game.board);
}

// ---- Ticks ----------------------------------------------------------------------

TEST(Particles, FirstRowOfPlayComesOnTick19) {
    GameState game;
    build_game(game, 1);
    prewarm_particles_of(game);
    const float oldest_y = game.falling.particles.front().y;
    ASSERT_EQ(oldest_y, 462.0f);
    for (int t = 1; t <= 18; ++t) {
        step_particles_of(game);
        ASSERT_EQ(game.falling.particles.back().y, float(2 + t))
            << "tick " << t << " spawned a row";
        ASSERT_EQ(game.falling.particles.front().y, float(462 + t));
    }
    step_particles_of(game);
    EXPECT_EQ(game.falling.tick_count, 481);
    for (const Particle& p : game.falling.particles)
        ASSERT_LE(p.y, 461.0f) << "the oldest row reached 481 and went";
    EXPECT_EQ(game.falling.particles.front().y, 461.0f);
    EXPECT_EQ(game.falling.particles.back().y, 0.0f);
    const auto first_new =
        std::find_if(game.falling.particles.begin(), game.falling.particles.end(),
                     [](const Particle& p) { return p.y == 0.0f; });
    ASSERT_NE(first_new, game.falling.particles.end());
    EXPECT_EQ(first_new->x, 0.0f);
    EXPECT_EQ(first_new->angle, 0.0f) << "a new row is not moved on its first tick";
    destroy_board(game.board);
}

struct EdgeCase {
    const char* name;
    float x;
    float y;
    float vx;
    int survives; // updates survived before it is erased
};

const EdgeCase EDGE_CASES[] = {
    // name                      x      y       vx      updates survived
    {"left_edge_at_once", 0.0f, 100.0f, -0.01f, 0},
    {"left_edge_slowly", 1.5f, 100.0f, -1.0f, 1},
    {"still_at_zero_stays", 0.0f, 100.0f, 0.0f, 380},
    {"reaches_480_and_stays", 200.0f, 478.0f, 0.0f, 2},
    {"bottom_from_zero", 300.0f, 0.0f, 0.0f, 480},
    {"past_the_right_edge_stays", 700.0f, 400.0f, 0.99f, 80},
};

void PrintTo(const EdgeCase& c, std::ostream* os) {
    *os << c.name;
}

class Edges : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(Edges, ErasedOnTheUpdateThatLeaves) {
    const EdgeCase& c = GetParam();
    GameState game;
    build_game(game, 1);
    game.falling.tick_count = 1; // no row is due for 19 ticks
    game.falling.particles.push_back(still_particle(c.x, c.y, c.vx));
    int survived = 0;
    while (!game.falling.particles.empty() && survived < 1000) {
        if (game.falling.tick_count % STEPS_BETWEEN_ROWS == 0)
            game.falling.tick_count += 1; // keep new rows out of this particle's way
        step_particles_of(game);
        if (game.falling.particles.empty())
            break;
        ASSERT_EQ(game.falling.particles.size(), 1u);
        const Particle& p = game.falling.particles.front();
        ASSERT_TRUE(p.alive);
        ASSERT_GE(p.x, 0.0f);
        ASSERT_LE(p.y, 480.0f);
        survived += 1;
    }
    EXPECT_EQ(survived, c.survives);
    destroy_board(game.board);
}

INSTANTIATE_TEST_SUITE_P(Cases, Edges, ::testing::ValuesIn(EDGE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Particles, StillParticleKeepsItsXAndStaysAt480) {
    GameState game;
    build_game(game, 1);
    game.falling.tick_count = 1;
    game.falling.particles.push_back(still_particle(200.0f, 479.0f, 0.0f));
    step_particles_of(game);
    ASSERT_EQ(game.falling.particles.size(), 1u);
    EXPECT_EQ(game.falling.particles.front().y, 480.0f);
    EXPECT_EQ(game.falling.particles.front().x, 200.0f);
    EXPECT_EQ(game.falling.particles.front().angle, 0.1f);
    step_particles_of(game);
    EXPECT_TRUE(game.falling.particles.empty());
    destroy_board(game.board);
}

TEST(Particles, RemovalInTheMiddleKeepsTheOrder) {
    GameState game;
    build_game(game, 1);
    game.falling.tick_count = 1;
    game.falling.particles.push_back(still_particle(10.0f, 100.0f, 0.5f));
    game.falling.particles.push_back(still_particle(0.0f, 100.0f, -0.5f));
    game.falling.particles.push_back(still_particle(30.0f, 480.0f, 0.0f));
    game.falling.particles.push_back(still_particle(40.0f, 100.0f, 0.0f));
    step_particles_of(game);
    ASSERT_EQ(game.falling.particles.size(), 2u);
    EXPECT_EQ(game.falling.particles[0].x, 10.5f);
    EXPECT_EQ(game.falling.particles[1].x, 40.0f);
    destroy_board(game.board);
}

// A tick that neither spawns a row nor makes a board must not touch the heap,
// even when particles die at the front and in the middle of the queue and the
// character walks and collects.
TEST(Particles, AnOrdinaryTickAllocatesNothing) {
    GameState game;
    build_game(game, 2);
    prewarm_particles_of(game);
    generate_level(game.rng, game.board, game.poems, 0);
    game.falling.tick_count = 1;
    for (int i = 0; i < 50; ++i)
        game.falling.particles.push_front(still_particle(float(i), 480.0f, 0.0f));
    for (int i = 0; i < 50; ++i)
        game.falling.particles.insert(game.falling.particles.begin() + 300,
                                      still_particle(0.0f, 50.0f, -1.0f));
    const size_t before = game.falling.particles.size();

    int row = 0;
    while (game.board.cells[1][size_t(row)] != 0)
        ++row;
    game.pointer_x = cell_centre_x(game, 1);
    game.pointer_y = cell_centre_y(row);
    game.input.buttons[0] = INPUT_HELD | INPUT_PRESSED;

    allocation_count = 0;
    counting_allocations = true;
    for (int t = 0; t < 18; ++t) {
        step_particles_of(game);
        update_player(game);
        if (standing_on_destination(game.board.player))
            collect_at_player(game);
        clear_pressed(game.input);
    }
    counting_allocations = false;
    EXPECT_EQ(allocation_count, 0);
    EXPECT_LE(game.falling.particles.size(), before - 100);
    destroy_board(game.board);
}

// The same through the whole game_tick, on the 16:9 board of 13 columns with
// its full particle load: the pointer, the exit button, the particles and a
// character walking to a click. Only the ticks that are due a particle row
// are left out of the count.
TEST(Particles, AGameTickWithNoRowDueAllocatesNothing) {
    GameState game;
    build_game(game, 4, FIXTURE_SEED, 106.666664f);
    ASSERT_EQ(game.board.columns, 13);
    give_sprite_tokens(game);
    prewarm_particles_of(game);
    generate_level(game.rng, game.board, game.poems, 0);
    const size_t warmed = game.falling.particles.size();

    // A click on the far column of a row with room, so the walk is long.
    int row = 0;
    while (row < BOARD_ROWS && game.board.cells[12][size_t(row)] != 0)
        ++row;
    ASSERT_LT(row, BOARD_ROWS);
    game.input.mouse_x = int(cell_centre_x(game, 12));
    game.input.mouse_y = int(cell_centre_y(row));
    game.input.buttons[0] = INPUT_HELD | INPUT_PRESSED;

    long counted_ticks = 0;
    allocation_count = 0;
    for (int t = 0; t < 120; ++t) {
        counting_allocations = game.falling.tick_count % STEPS_BETWEEN_ROWS != 0;
        counted_ticks += counting_allocations ? 1 : 0;
        ASSERT_TRUE(game_tick(game));
        counting_allocations = false;
    }
    EXPECT_EQ(allocation_count, 0) << "over " << counted_ticks << " ticks";
    EXPECT_GT(counted_ticks, 100);
    // 11 ticks a cell: 120 ticks take it ten cells on from column 0.
    EXPECT_GE(game.board.player.column, 9) << "the character did not walk";
    EXPECT_GE(game.falling.particles.size(), warmed * 9 / 10) << "the load stayed full";
    destroy_board(game.board);
}

} // namespace
