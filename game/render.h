// Drawing one frame of the game: the board screen or, while a poem is
// revealed, the poem screen. A frame reads the game state and changes nothing.
//
// The runs of atlas sprites (the cells, the player and the particles, then
// the pile) are held as batches with al_hold_bitmap_drawing, so a frame sends
// the driver a handful of calls instead of a thousand: under software OpenGL
// that is a sixth of the calls' CPU and two thirds of the whole frame's. The
// particles that lie wholly outside the board's clipping rectangle are left
// out: they would not change a pixel, and they are about a fifth of them.
//
// Held, the library transforms each sprite's corners on the CPU instead of
// handing the transform to the GPU, and the two round differently in the last
// bit. Where a texel's edge falls exactly on a pixel's centre the driver may
// then sample the neighbouring texel, so a held frame may differ from the one
// drawn sprite by sprite in a few pixels: under Mesa's llvmpipe 7 to 104 of a
// frame's million or more, nearly all of them showing a colour their
// neighbour has. No GPU promises either answer and no player can see it. The
// frame comparison (tests/window/frame_compare.cpp) holds the game to that
// bound; culling alone changes no pixel at all.
#pragma once

#include <allegro5/allegro.h>

struct GameState;
struct Particle;

enum class FrameDrawing {
    EverySprite, // one call a sprite, hidden particles too
    Culled,      // one call a sprite, less the particles wholly outside the board
    Held,        // Culled, with the runs of atlas sprites held as batches: the game's way
};

// Draws the whole frame into the current target under the game's fit and
// leaves the identity transform in use. Tests call this with a memory bitmap
// as the target.
void draw_game_scene(const GameState& game, FrameDrawing drawing = FrameDrawing::Held);

// draw_game_scene, held, on the back buffer, then al_flip_display.
void draw_game_frame(const GameState& game);

// False only when the particle, turned any way, cannot touch a pixel of the
// clipping rectangle (in pixels) under the transform, a scale and a shift.
bool particle_may_show(const Particle& particle, const ALLEGRO_TRANSFORM& t, int clip_x, int clip_y,
                       int clip_w, int clip_h);
