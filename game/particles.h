// Falling decorative sprites: petals, leaves and snow drifting over the board.
//
// Particles live in the game's deque, oldest at the front. A row is born every
// 20 ticks along the top edge; each particle falls one unit a tick, drifts
// sideways and turns, and is erased once it passes the bottom of the screen or
// the left edge. A game pre-warms the effect so that the first frame is full.
// All draws come from the game's Rng, three per particle.
#pragma once

#include <allegro5/allegro.h>
#include <cstdint>

struct GameState;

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

void spawn_particle_row(GameState& game, float y0);
void prewarm_particles(GameState& game);
void step_particles(GameState& game);
