// All the state of one game, and the verbs that begin and end one.
//
// run_game owns one GameState for the length of a game; every tick and frame
// works on it. Every game, the tests' and the benchmarks' too, is set up the
// same way: begin_game, then the assets (game/assets.h, or stand-ins a test
// makes), then start_play; end_game releases everything the GameState holds,
// whoever loaded it. None of them needs a display, and none fails.
#pragma once

#include "platform/screen_fit.h"
#include "platform/ticks.h"
#include "game/atlas.h"
#include "game/board.h"
#include "game/movement.h"
#include "game/particles.h"
#include "game/poems.h"
#include "game/render.h"
#include "util/input.h"
#include "util/rng.h"

#include <allegro5/allegro.h>
#include <allegro5/allegro_font.h>
#include <cstdint>
#include <vector>

constexpr uint32_t POEM_REVEALED = 2;

// Exit button box in virtual units, both ends included.
constexpr float EXIT_BUTTON_LEFT = 3.0f;
constexpr float EXIT_BUTTON_TOP = 413.0f;
constexpr float EXIT_BUTTON_RIGHT = 67.0f;
constexpr float EXIT_BUTTON_BOTTOM = 477.0f;

// What the screen shows of the last frame drawn. The poem screen is drawn
// from the revealed poem and the exit button's highlight alone, so while
// neither changes its frame would repeat the one on the screen and is not
// drawn; the board screen moves every tick. valid is false before the first
// frame and after an expose event.
struct ShownFrame {
    bool valid;
    bool poem_screen;
    int32_t revealed_set;
    bool button_hover;
};

// Fields by the module that owns their meaning; begin_game sets every one.
struct GameState {
    // The loop (game/loop): the input and the event being handled, the pointer
    // in virtual units, whether the game goes on, whether a frame is due, the
    // exit button's hover, what the screen shows, and whether F11 or Alt+Enter
    // asked for the switch between full screen and a window.
    InputState input;
    ALLEGRO_EVENT event;
    float pointer_x;
    float pointer_y;
    bool running;
    bool redraw;
    bool button_hover;
    ShownFrame shown;
    bool switch_asked;

    // The screen fit (app/screen_fit, refit_game): virtual units to pixels,
    // its inverse for the pointer, and the identity the frame ends on.
    // canvas_width is the canvas the game began on: 640 units and the room the
    // board widened into. A refit scales that canvas to a new size and never
    // widens it again; began_fit is the fit the game began with, which a
    // refit to the size it was made for takes back.
    ScreenFit fit;
    ALLEGRO_TRANSFORM inverse_fit;
    ALLEGRO_TRANSFORM identity;
    float canvas_width;
    ScreenFit began_fit;

    // The generator (util/rng), seeded before begin_game; the boards and the
    // particles draw from it in tick order.
    Rng rng;

    // The assets (game/assets, game/poems, game/atlas), loaded after
    // begin_game and released by end_game: the poems, the font of the poems
    // and the font of the poem screen's line of keys, and the sprites.
    std::vector<HaikuEntry> poems;
    ALLEGRO_FONT* game_font;
    ALLEGRO_FONT* keys_font;
    TileAtlas atlas;

    // The board (game/board) and the virtual x of its left edge; its player is
    // walked by game/movement.
    int32_t board_left;
    Board board;

    // Word collection and progression (game/collection): flags holds only
    // POEM_REVEALED; level is the board's index; revealed_set the poem shown.
    uint32_t flags;
    int32_t level;
    int32_t revealed_set;

    // Movement (game/movement): the cell under the pointer, which may lie off
    // the board; whether its outline shows (the pointer known and over the
    // board itself); and the walk by keys.
    int32_t hover_column;
    int32_t hover_row;
    bool hover_shown;
    KeyWalk key_walk;

    // The falling particles (game/particles).
    FallingParticles falling;

    // The board's cells as the frame last drew them (game/render): the frame
    // keeps them up to date; a tick that changes a cell or lays out a board,
    // a refit and the display's loss mark them stale.
    BoardLayer board_layer;
};

// A fresh game on the canvas that fit maps onto the target, drawing from a
// generator the caller has already seeded (seed_from_time in the game, a known
// value in the tests). The board storage is made for the width the fit gives,
// with no board laid out yet; there are no assets and no particles. inverse_fit
// maps pixels back to virtual units; the hover cell starts off the board.
void begin_game(GameState& game, const ScreenFit& fit, const Rng& seeded);

// The game's picture on a target of width x height pixels: the canvas it
// began on, with its board and columns, scaled to fit and centred, the spare
// room in black strips on both sides; at the size the game began at, the fit
// it began with. Maps the pointer's last known position by the new fit at
// once, and the hover cell with it, so the frame it asks for outlines the
// cell under it. Returns false, changing nothing, for the size the fit
// already has or a size of no pixels.
bool refit_game(GameState& game, int width, int height);

// pointer_x and pointer_y: the input's last known pointer position, in
// pixels, mapped to virtual units by the fit in use.
void map_pointer(GameState& game);

// The first moves once the assets are in: the particle pre-warm, then ticks
// are started (when there are any), then board 0 is laid out. The pre-warm
// draws from the generator before board 0 does, so it shapes the first board
// too.
void start_play(GameState& game, TickSource* ticks);

// The teardown: the board's layer, the atlas, the board, the poems and the
// font, then ticks are stopped and queue flushed (each when there is one), then
// the storage of the particles and of the poems is freed. Safe on a game whose
// set-up stopped part-way.
void end_game(GameState& game, TickSource* ticks, ALLEGRO_EVENT_QUEUE* queue);

// The rows of this game's particles: from the screen's left edge across the
// board to a strip as wide as board_left past its right edge, with the atlas's
// particle sprites.
ParticleRow particle_row(const GameState& game);
