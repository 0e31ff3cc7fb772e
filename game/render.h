// Drawing one frame of the game: the board screen or, while a poem is
// revealed, the poem screen. A frame reads the game state and changes nothing.
//
// Every sprite is drawn by a call of its own, as the library draws it. The
// particles that lie wholly outside the board's clipping rectangle are left
// out: they would not change a pixel, and they are about a fifth of the
// particles (the ones above, below and beside the board).
//
// Holding the atlas's sprites as one batch (al_hold_bitmap_drawing) would cut
// the calls to a handful, but then the library transforms each sprite on the
// CPU instead of the GPU. The two round differently in the last bit, and under
// Mesa's llvmpipe a texel edge that falls exactly on a pixel centre then shows
// the neighbouring texel: a held frame differs from the one drawn sprite by
// sprite in a few pixels. So the game does not hold; FrameDrawing::Held is
// kept for the benchmark and the comparison of the two.
#pragma once

#include <allegro5/allegro.h>

struct GameState;
struct Particle;

enum class FrameDrawing {
    EverySprite, // one call a sprite, hidden particles too
    Culled,      // one call a sprite, less the particles wholly outside the board
    Held,        // Culled, with the runs of atlas sprites held as batches
};

// Draws the whole frame into the current target under the game's fit and
// leaves the identity transform in use. Tests call this with a memory bitmap
// as the target.
void draw_game_scene(const GameState& game, FrameDrawing drawing = FrameDrawing::Culled);

// draw_game_scene on the back buffer, then al_flip_display.
void draw_game_frame(const GameState& game);

// False only when the particle, turned any way, cannot touch a pixel of the
// clipping rectangle (in pixels) under the transform, a scale and a shift.
bool particle_may_show(const Particle& particle, const ALLEGRO_TRANSFORM& t, int clip_x, int clip_y,
                       int clip_w, int clip_h);
