#include "game/particles.h"

#include "game/atlas.h"

namespace {

constexpr float PARTICLE_FALL = 1.0f;
constexpr float BOTTOM_LIMIT = 480.0f;

// Three draws a particle, always in this order, the spacing last and taken
// even after a row's last particle: the boards that follow depend on it.
void spawn_one(FallingParticles& falling, Rng& rng, const ParticleRow& row, int32_t x, float y0) {
    const uint32_t velocity_draw = next_below(rng, 200);
    const float vx = float(double(int32_t(velocity_draw) - 100) / 100.0);
    const uint32_t scale_draw = next_below(rng, 50);
    const float scale = float(double(scale_draw) / 100.0 + 0.5);
    ALLEGRO_BITMAP* sprite = row.sprites[falling.next_sprite];
    falling.particles.push_back(
        Particle{true, float(x), y0, vx, PARTICLE_FALL, sprite, scale, 0.0f});
    falling.next_sprite = (falling.next_sprite + 1) % PARTICLE_SPRITES;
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
bool row_due(FallingParticles& falling) {
    const bool due = falling.tick_count % STEPS_BETWEEN_ROWS == 0;
    falling.tick_count += 1;
    return due;
}

} // namespace

void spawn_particle_row(FallingParticles& falling, Rng& rng, const ParticleRow& row, float y0) {
    int32_t cx = 0;
    while (cx < row.width) {
        spawn_one(falling, rng, row, cx, y0);
        cx += 10 + int32_t(next_below(rng, 20));
    }
}

void prewarm_particles(FallingParticles& falling, Rng& rng, const ParticleRow& row) {
    for (int k = 0; k < PREWARM_STEPS; ++k) {
        if (row_due(falling))
            spawn_particle_row(falling, rng, row, float(PREWARM_STEPS - k));
    }
}

void step_particles(FallingParticles& falling, Rng& rng, const ParticleRow& row) {
    // Dead particles go at once, during the one walk: mostly from the front,
    // where a deque erases without moving anything; erasing never allocates.
    auto it = falling.particles.begin();
    while (it != falling.particles.end()) {
        if (it->alive && move_particle(*it))
            ++it;
        else
            it = falling.particles.erase(it);
    }
    if (row_due(falling))
        spawn_particle_row(falling, rng, row, 0.0f);
}
