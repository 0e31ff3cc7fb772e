// Drawing one frame of the game: the board screen or, while a poem is
// revealed, the poem screen. A frame reads the game state and changes
// nothing of it, and never fails: a sprite, card or font that is missing is
// skipped.
//
// The game draws its board frame layered: the board's cells (each floor and
// what stands on it) are drawn once into the BoardLayer, a bitmap in screen
// pixels, and every frame copies the board from it 1:1, then draws the
// character, the particles, the hover outline, the pile and the exit button
// over it, the runs of atlas sprites batched with al_hold_bitmap_drawing and
// the particles wholly outside the board's clipping rectangle left out. The
// other ways draw the cells sprite by sprite each frame and keep nothing: Held
// is the layered frame's way without the layer (and the game's way before
// it); EverySprite and Culled stay for the benchmark and for the frame
// comparison, which holds the game's way to a bound of a few texel ties.
// docs/PERFORMANCE.md ("The board frame", "Held frames") says what each way
// costs and why a frame may differ from one drawn sprite by sprite.
#pragma once

#include <allegro5/allegro.h>

struct GameState;

// The poem screen's layout in virtual units: the bottom edge of the title
// card, the tops of the three verses, and the top of the line of keys below
// them.
constexpr float POEM_CARD_BOTTOM = 124.0f;
constexpr float POEM_VERSE_TOP[3] = {157.0f, 190.0f, 223.0f};
constexpr float POEM_KEYS_TOP = 286.0f;

// The poem screen's line of keys (its row of the game's own texts) is drawn
// on the poem screen alone, with the keys font, in the grey the title menu's
// key lines show on black.
constexpr unsigned char POEM_KEYS_GREY = 96;
struct Particle;

// Where the poem screen puts its card or one of its verses: drawn from (x, y)
// in virtual units at scale about that point. A card or verse no wider than
// the canvas is at scale 1, centred on the canvas; a wider one is shrunk to
// the canvas's width less POEM_SHRUNK_SIDE_ROOM on either side, still
// centred, with the card's bottom edge and the verse's middle on the lines a
// card or verse at scale 1 keeps.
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
    Held,        // Culled, with the runs of atlas sprites held as batches
};

// The board's cells as the frame shows them: a bitmap of the target's size,
// cleared to black and the cells drawn into it as a Held frame draws them
// there, under the board's clipping rectangle, which is all a frame copies of
// it; or null. The game keeps one in its GameState (board_layer), the board
// frame makes and redraws it, and end_game releases it (release_board_layer).
// stale is set by whatever changes the cells' picture: a tile taken, a board
// laid out, a refit, the display lost or found again (mark_board_layer_stale).
// The frame redraws the layer when it is stale or not of the target's kind (a
// memory bitmap under a display's target: the display it was made on was
// destroyed), making it anew at the target's size when its size or kind is
// not that; a layer neither stale nor of another kind is copied as it is. A
// layer the library cannot make stays null, and the frame draws the cells
// sprite by sprite then, as Held does.
struct BoardLayer {
    ALLEGRO_BITMAP* bitmap;
    bool stale;
};

// Draws the whole frame into the current target under the game's fit and
// leaves the identity transform in use, the cells sprite by sprite; keeps
// nothing. Tests call this with a memory bitmap as the target.
void draw_game_scene(const GameState& game, FrameDrawing drawing = FrameDrawing::Held);

// The same frame the game's way: as Held, with the board's cells copied from
// layer, which is brought up to date first. The frame reads the game through
// a const reference and writes nothing but the layer, the cache of its own
// drawing, which the caller passes apart from the game even though the game
// keeps it: only a frame can redraw it (the redraw is drawing, on the
// display's context, of the frame's own kind of target), and a game that the
// frame could change would no longer keep the tick and the frame apart.
void draw_game_scene_layered(const GameState& game, BoardLayer& layer);

// draw_game_scene_layered on the back buffer, then al_flip_display.
void draw_game_frame(const GameState& game, BoardLayer& layer);

// The next board frame redraws the layer.
void mark_board_layer_stale(BoardLayer& layer);

// Destroys the layer's bitmap, if any, and leaves the layer null and stale.
void release_board_layer(BoardLayer& layer);

// False only when the particle, turned any way, cannot touch a pixel of the
// clipping rectangle (in pixels) under the transform, a scale and a shift.
bool particle_may_show(const Particle& particle, const ALLEGRO_TRANSFORM& t, int clip_x, int clip_y,
                       int clip_w, int clip_h);
