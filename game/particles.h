// Falling decorative sprites: petals, leaves and snow drifting over the board.
//
// A game keeps its particles in one FallingParticles record, which it owns by
// value; nothing else in the game reads them but the frame. A row is born
// every 20 steps along the top edge; each particle falls one unit a step,
// drifts sideways and turns, and is erased once it passes the bottom of the
// screen or the left edge. A game pre-warms the effect so that the first
// frame is full. The functions below change only the record and the Rng they
// are given, three draws a particle born; they allocate only when a row is
// born, and nothing here fails.
#pragma once

#include "util/rng.h"

#include <allegro5/allegro.h>
#include <cstdint>
#include <deque>

constexpr int PREWARM_STEPS = 462;
constexpr int STEPS_BETWEEN_ROWS = 20;

struct Particle {
    bool alive;
    float x;
    float y;
    float vx;
    float vy;
    ALLEGRO_BITMAP* sprite; // borrowed from the atlas
    float scale;
    float angle;
};

struct FallingParticles {
    std::deque<Particle> particles; // the live ones, oldest at the front
    // Steps taken, one per pre-warm step and one per tick: the row clock, not
    // the game's tick count, although it keeps the game's name for it.
    int32_t tick_count;
    int32_t next_sprite; // which of the row's sprites the next particle takes
};

// What every row is born with, fixed for a game.
struct ParticleRow {
    int32_t width;                  // particles stand from x = 0 to short of this
    ALLEGRO_BITMAP* const* sprites; // PARTICLE_SPRITES of them, taken in turn; borrowed
};

void spawn_particle_row(FallingParticles& falling, Rng& rng, const ParticleRow& row, float y0);
void prewarm_particles(FallingParticles& falling, Rng& rng, const ParticleRow& row);
void step_particles(FallingParticles& falling, Rng& rng, const ParticleRow& row);
