// All the state of one game. run_game owns one GameState for the length of a
// game; every tick and frame works on it. Tests build one by hand (no display
// needed for the logic) and seed its rng from a known time value.
#pragma once

#include "app/screen_fit.h"
#include "game/atlas.h"
#include "game/board.h"
#include "game/particles.h"
#include "game/poems.h"
#include "util/input.h"
#include "util/rng.h"

#include <allegro5/allegro.h>
#include <allegro5/allegro_font.h>
#include <cstdint>
#include <deque>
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

struct GameState {
    InputState input;
    ALLEGRO_EVENT event;
    ScreenFit fit;
    ALLEGRO_TRANSFORM inverse_fit;
    ALLEGRO_TRANSFORM identity;
    float pointer_x;
    float pointer_y;
    Rng rng;
    std::vector<HaikuEntry> poems;
    ALLEGRO_FONT* game_font;
    TileAtlas atlas;
    int32_t board_width_px;
    int32_t board_left;
    Board board;
    FallingParticles falling;
    bool running;
    bool redraw;
    bool button_hover;
    uint32_t flags;
    int32_t level;
    int32_t revealed_set;
    int32_t hover_column;
    int32_t hover_row;
    ShownFrame shown;
};

// The rows of this game's particles: from the screen's left edge across the
// board to a strip as wide as board_left past its right edge (board_width_px
// rounded down to an even number), with the atlas's particle sprites.
inline ParticleRow particle_row(const GameState& game) {
    return {CELL_SIZE * game.board.columns + 2 * game.board_left, game.atlas.particle};
}
