#include "game/particles.h"

#include "game/game_state.h"

namespace {

constexpr float PARTICLE_FALL = 1.0f;
constexpr float BOTTOM_LIMIT = 480.0f;

// Three draws a particle, always in this order, the spacing last and taken
// even after a row's last particle: the boards that follow depend on it.
void spawn_one(GameState& game, int32_t x, float y0) {
    const uint32_t velocity_draw = next_below(game.rng, 200);
    const float vx = float(double(int32_t(velocity_draw) - 100) / 100.0);
    const uint32_t scale_draw = next_below(game.rng, 50);
    const float scale = float(double(scale_draw) / 100.0 + 0.5);
    ALLEGRO_BITMAP* sprite = game.atlas.particle[game.next_sprite];
    game.particles.push_back(Particle{true, float(x), y0, vx, PARTICLE_FALL, sprite, scale, 0.0f});
    game.next_sprite = (game.next_sprite + 1) % PARTICLE_SPRITES;
}

// Moves one particle; false once it has left at the bottom or the left.
bool move_particle(Particle& p) {
    p.x += p.vx;
    p.y += p.vy;
    if (p.x < 0.0f)
        p.alive = false;
    if (p.y > BOTTOM_LIMIT)
        p.alive = false;
    // Turned even on the tick it dies; summed in double, kept in float.
    p.angle = float(double(p.angle) + 0.1);
    return p.alive;
}

// The row clock: true on every 20th step, counting the one being taken.
bool row_due(GameState& game) {
    const bool due = game.tick_count % STEPS_BETWEEN_ROWS == 0;
    game.tick_count += 1;
    return due;
}

} // namespace

void spawn_particle_row(GameState& game, float y0) {
    // From the screen's left edge across the board to a strip as wide as
    // board_left past its right edge.
    const int32_t limit = CELL_SIZE * game.board.columns + 2 * game.board_left;
    int32_t cx = 0;
    while (cx < limit) {
        spawn_one(game, cx, y0);
        cx += 10 + int32_t(next_below(game.rng, 20));
    }
}

void prewarm_particles(GameState& game) {
    for (int k = 0; k < PREWARM_STEPS; ++k) {
        if (row_due(game))
            spawn_particle_row(game, float(PREWARM_STEPS - k));
    }
}

void step_particles(GameState& game) {
    // Dead particles go at once, during the one walk: mostly from the front,
    // where a deque erases without moving anything; erasing never allocates.
    auto it = game.particles.begin();
    while (it != game.particles.end()) {
        if (it->alive && move_particle(*it))
            ++it;
        else
            it = game.particles.erase(it);
    }
    if (row_due(game))
        spawn_particle_row(game, 0.0f);
}
