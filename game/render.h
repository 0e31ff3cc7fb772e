// Drawing one frame of the game: the board screen or, while a poem is
// revealed, the poem screen. A frame reads the game state and changes
// nothing, keeps nothing between frames and never fails: a sprite, card or
// font that is missing is skipped.
//
// The game draws its frame Held: the runs of atlas sprites batched with
// al_hold_bitmap_drawing, and the particles wholly outside the board's
// clipping rectangle left out. The other two ways stay for the benchmark and
// for the frame comparison, which holds the game's way to a bound of a few
// texel ties; docs/PERFORMANCE.md ("Held frames") says what each way costs
// and why a held frame may differ from one drawn sprite by sprite.
#pragma once

#include <allegro5/allegro.h>

struct GameState;

// The poem screen's layout in virtual units: the bottom edge of the title
// card and the tops of the three verses.
constexpr float POEM_CARD_BOTTOM = 124.0f;
constexpr float POEM_VERSE_TOP[3] = {157.0f, 190.0f, 223.0f};
struct Particle;

enum class FrameDrawing {
    EverySprite, // one call a sprite, hidden particles too: the frame as designed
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
