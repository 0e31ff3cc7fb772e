// The floor under a board frame: what any program must do, each frame, to
// show what a board shows on this display and renderer. It opens the game's
// display (create_app_display: full screen on the first monitor, the game's
// flags) and, on the game's own 60 Hz ticks, copies one bitmap the
// size of the screen onto the back buffer, draws the falling petals as the
// game draws them, and flips. The petals are the game's own: its particle
// code on the rows of a board begun at the display's size, the same count
// and motion, the same culling and clipping to the board, the same calls,
// held as one batch, from sprites cut as the game cuts its atlas (from a
// sheet drawn here: what the sprites show costs nothing). None of the game's
// cells, character, outline, pile or exit button is drawn.
//
//   plumrae_board_floor [SECONDS [PART]]   runs that long (0, the default:
//                                          until the window is closed or
//                                          Escape is pressed)
//
// PART is what a frame draws: "both" (the default), "copy" (the copy alone)
// or "petals" (the back buffer cleared, then the petals), to tell which
// dominates. tools/measure-board.sh measures it beside the game.
#include "platform/display.h"
#include "platform/screen_fit.h"
#include "platform/ticks.h"
#include "game/game_state.h"
#include "game/render.h"

#include <allegro5/allegro.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr uint64_t FLOOR_SEED = 1500000000ULL;

// A sheet of 16 x 16 cells in half-transparent colours of their own, cut as
// the game cuts tiles.png.
bool cut_floor_atlas(TileAtlas& atlas) {
    ALLEGRO_BITMAP* sheet = al_create_bitmap(ATLAS_MIN_SIZE, ATLAS_MIN_SIZE);
    if (!sheet)
        return false;
    al_set_target_bitmap(sheet);
    for (int cy = 0; cy < ATLAS_MIN_SIZE / SPRITE_SIZE; ++cy) {
        for (int cx = 0; cx < ATLAS_MIN_SIZE / SPRITE_SIZE; ++cx) {
            al_set_clipping_rectangle(cx * SPRITE_SIZE, cy * SPRITE_SIZE, SPRITE_SIZE, SPRITE_SIZE);
            al_clear_to_color(al_map_rgba(200 + 6 * cx, 120 + 10 * cy, 170, 190));
        }
    }
    al_reset_clipping_rectangle();
    al_set_target_backbuffer(app_display);
    return cut_tile_atlas(atlas, sheet, nullptr);
}

// The screen's picture, standing for the frame a program copies.
ALLEGRO_BITMAP* make_screen_copy(int width, int height) {
    ALLEGRO_BITMAP* copy = al_create_bitmap(width, height);
    if (!copy)
        return nullptr;
    al_set_target_bitmap(copy);
    al_clear_to_color(al_map_rgb(96, 140, 80));
    al_set_target_backbuffer(app_display);
    return copy;
}

// As game/render.cpp draws the board frame's particles: clipped to the
// board, the ones wholly outside it left out, held.
void draw_petals(const GameState& game) {
    const ALLEGRO_TRANSFORM& t = game.fit.transform;
    float x = float(game.board_left), y = BOARD_TOP;
    al_transform_coordinates(&t, &x, &y);
    const int cx = int(x), cy = int(y);
    const int cw = int(float(CELL_SIZE * game.board.columns) * t.m[0][0]);
    const int ch = int(float(CELL_SIZE * game.board.rows) * t.m[1][1]);
    al_use_transform(&t);
    al_set_clipping_rectangle(cx, cy, cw, ch);
    al_hold_bitmap_drawing(true);
    const float centre = SPRITE_SIZE * 0.5f;
    for (const Particle& p : game.falling.particles) {
        if (!p.alive || !p.sprite || !particle_may_show(p, t, cx, cy, cw, ch))
            continue;
        al_draw_scaled_rotated_bitmap(p.sprite, centre, centre, p.x, p.y, p.scale, p.scale, p.angle,
                                      0);
    }
    al_hold_bitmap_drawing(false);
    al_reset_clipping_rectangle();
    al_use_transform(&game.identity);
}

struct FloorPart {
    const char* name;
    bool copy;
    bool petals;
};

const FloorPart FLOOR_PARTS[] = {
    // name      copy   petals
    {"both", true, true},
    {"copy", true, false},
    {"petals", false, true},
};

const FloorPart* part_named(const char* name) {
    for (const FloorPart& part : FLOOR_PARTS)
        if (std::strcmp(part.name, name) == 0)
            return &part;
    return nullptr;
}

void draw_floor_frame(const GameState& game, ALLEGRO_BITMAP* screen_copy, const FloorPart& part) {
    if (part.copy) {
        al_set_blender(ALLEGRO_ADD, ALLEGRO_ONE, ALLEGRO_ZERO);
        al_draw_bitmap(screen_copy, 0, 0, 0);
        al_set_blender(ALLEGRO_ADD, ALLEGRO_ALPHA, ALLEGRO_INVERSE_ALPHA);
    } else {
        al_clear_to_color(al_map_rgb(0, 0, 0));
    }
    if (part.petals)
        draw_petals(game);
    al_flip_display();
}

// Ticks step the petals; a frame is drawn once the queue is empty, as in the
// game. Returns when the time is up, the window is closed or Escape pressed.
void run(GameState& game, ALLEGRO_BITMAP* screen_copy, const FloorPart& part,
         ALLEGRO_EVENT_QUEUE* queue, double seconds) {
    const double end = al_get_time() + seconds;
    bool redraw = false;
    for (;;) {
        ALLEGRO_EVENT event;
        al_wait_for_event(queue, &event);
        if (event.type == ALLEGRO_EVENT_DISPLAY_CLOSE ||
            (event.type == ALLEGRO_EVENT_KEY_DOWN && event.keyboard.keycode == ALLEGRO_KEY_ESCAPE))
            return;
        if (event.type == TICK_EVENT) {
            step_particles(game.falling, game.rng, particle_row(game));
            redraw = true;
        }
        release_event(event);
        if (seconds > 0 && al_get_time() >= end)
            return;
        if (redraw && al_is_event_queue_empty(queue)) {
            draw_floor_frame(game, screen_copy, part);
            redraw = false;
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    const double seconds = argc >= 2 ? std::atof(argv[1]) : 0.0;
    const FloorPart* part = part_named(argc >= 3 ? argv[2] : "both");
    if (!part) {
        std::fprintf(stderr, "usage: plumrae_board_floor [SECONDS [both|copy|petals]]\n");
        return 2;
    }
    if (!al_init() || !al_install_keyboard() || !create_app_display(DisplayRequest{})) {
        std::fprintf(stderr, "plumrae_board_floor: no display\n");
        return 1;
    }
    al_set_target_backbuffer(app_display);
    GameState game{};
    Rng rng;
    seed_from_value(rng, FLOOR_SEED);
    begin_game(game, fit_screen_to_target(VIRTUAL_WIDTH, VIRTUAL_HEIGHT), rng);
    ALLEGRO_BITMAP* screen_copy =
        make_screen_copy(al_get_display_width(app_display), al_get_display_height(app_display));
    ALLEGRO_EVENT_QUEUE* queue = al_create_event_queue();
    TickSource* ticks = queue ? create_tick_source(queue) : nullptr;
    int status = 1;
    if (screen_copy && ticks && cut_floor_atlas(game.atlas)) {
        al_register_event_source(queue, al_get_display_event_source(app_display));
        al_register_event_source(queue, al_get_keyboard_event_source());
        prewarm_particles(game.falling, game.rng, particle_row(game));
        start_ticks(*ticks);
        run(game, screen_copy, *part, queue, seconds);
        status = 0;
    } else {
        std::fprintf(stderr, "plumrae_board_floor: cannot make its bitmaps, ticks or queue\n");
    }
    end_game(game, ticks, queue);
    if (screen_copy)
        al_destroy_bitmap(screen_copy);
    destroy_tick_source(ticks);
    if (queue)
        al_destroy_event_queue(queue);
    destroy_app_display();
    return status;
}
