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
// card, the tops of the three verses, and the top of the line of keys below
// them.
constexpr float POEM_CARD_BOTTOM = 124.0f;
constexpr float POEM_VERSE_TOP[3] = {157.0f, 190.0f, 223.0f};
constexpr float POEM_KEYS_TOP = 286.0f;

// The poem screen's line of keys: how to go on, for a player who has only
// the keyboard, or who does not know a click does it. Drawn on the poem
// screen alone, with the keys font, in the grey the title menu's key lines
// show on black.
constexpr char POEM_KEYS_TEXT[] = "A click, Enter or Space goes on";
constexpr unsigned char POEM_KEYS_GREY = 96;
struct Particle;

// Where the poem screen puts its card or one of its verses: drawn from (x, y)
// in virtual units at scale about that point. A card or verse no wider than
// the canvas is at scale 1, where it has always been; a wider one is shrunk
// to the canvas's width less POEM_SHRUNK_SIDE_ROOM on either side, centred
// as before, the card's bottom edge and the verse's middle where they were.
struct PoemTextPlace {
    float x;
    float y;
    float scale;
};

// Units kept clear at either edge of the canvas by a card or verse shrunk to
// fit it, as the title menu keeps its title clear of the screen's edges.
constexpr float POEM_SHRUNK_SIDE_ROOM = 10.0f;

// The scale of a card or verse width units wide on a canvas room units
// across: 1 when it fits, else what brings it within the side room.
float poem_fit_scale(float width, float room);

// The places of the revealed poem's card (a card and font are needed) and of
// its verse i (the font is needed), on the canvas the game began on.
PoemTextPlace poem_card_place(const GameState& game);
PoemTextPlace poem_verse_place(const GameState& game, int verse);

// The transform a place is drawn under and the point drawn from in it: at
// scale 1 the game's fit and (x, y); else the scale and the shift to (x, y)
// composed with the fit, and (0, 0).
void use_poem_text_place(const GameState& game, const PoemTextPlace& place, float* draw_x,
                         float* draw_y);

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
