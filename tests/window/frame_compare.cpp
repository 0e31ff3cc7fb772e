// Draws the same game states the ways the frame can be drawn, through OpenGL
// into video bitmaps of a real display, and compares every pixel against the
// frame drawn as designed (every sprite by a call of its own):
//
//   culled   particles wholly outside the board left out. Must be identical.
//   held     culled, with the atlas's sprites batched by
//            al_hold_bitmap_drawing: the cells drawn sprite by sprite.
//   layered  the game's way: held, with the cells copied from the board's
//            layer, drawn into it once.
//
// The driver may break a texel tie the other way in a held or layered frame
// (see docs/PERFORMANCE.md), so those are held to a bound: under 0.05% of the
// pixels differ, and wherever they do, one frame's colour there lies within
// one pixel of it in the other frame (see tests/frame_pixels.h). Pixels lost
// or new one way round are counted and shown, and so is how the layered frame
// differs from the held one.
//
// Then one game goes through what makes the layer be drawn again: a tick that
// picks a word up, a refit to another size and one back to the size the game
// began at. After each, the layered frame is held to the same bound against
// the same state drawn with every sprite: a layer copied as it was drawn
// before shows the word, or the board at the old size, far past it.
//
// Last, three board scenes are drawn on the window's back buffer, where the
// game draws, held, layered and with every sprite, and the layered frame is
// held to how far the held one lies from the designed one there (see
// within_screen_ties).
//
// Exit status 1 if any scene or step breaks its rule or draws a blank frame.
//
//   plumrae_frame_compare [DIR]   with DIR, saves the frames of every scene
//                                 and step there as PNG
//
// Needs DISPLAY, on a screen of 1920 x 1080 or more for the window's sizes;
// tests/window/test_frame_compare.sh runs it under Xvfb.
#include "tests/scenes.h"
#include "game/game_state.h"
#include "game/loop.h"
#include "game/render.h"
#include "tests/frame_pixels.h"

#include <allegro5/allegro.h>
#include <allegro5/allegro_font.h>
#include <allegro5/allegro_image.h>
#include <allegro5/allegro_primitives.h>
#include <allegro5/allegro_ttf.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

const char* const DATA_DIR = PLUMRAE_DATA_DIR;

void report(const char* way, const FrameDifference& d) {
    if (d.pixels == 0)
        std::printf("  %-6s identical", way);
    else
        std::printf("  %-6s %ld pixels differ, first at (%d, %d)", way, d.pixels, d.first_x,
                    d.first_y);
    if (d.lost > 0)
        std::printf(", %ld lost (designed colour nowhere within a pixel), first at (%d, %d)",
                    d.lost, d.first_lost_x, d.first_lost_y);
    if (d.new_colours > 0)
        std::printf(", %ld of a new colour", d.new_colours);
    if (d.unexplained > 0)
        std::printf(", %ld unexplained (neither colour within a pixel in the other frame), "
                    "first at (%d, %d)",
                    d.unexplained, d.first_unexplained_x, d.first_unexplained_y);
}

void save(const char* dir, const char* name, const char* way, ALLEGRO_BITMAP* frame) {
    const std::string path = std::string(dir) + "/" + name + "-" + way + ".png";
    if (!al_save_bitmap(path.c_str(), frame))
        std::printf("cannot save %s\n", path.c_str());
}

// Two blank frames would agree too.
bool blank(const FrameDifference& d, int width, int height) {
    return d.lit < long(width) * height / 200;
}

enum Way { EVERY, CULLED, HELD, LAYERED, WAYS };
const char* const WAY_NAMES[WAYS] = {"every", "culled", "held", "layered"};

void draw_way(GameState& game, Way way) {
    switch (way) {
    case EVERY:
        draw_game_scene(game, FrameDrawing::EverySprite);
        break;
    case CULLED:
        draw_game_scene(game, FrameDrawing::Culled);
        break;
    case HELD:
        draw_game_scene(game, FrameDrawing::Held);
        break;
    case LAYERED:
        draw_game_scene_layered(game, game.board_layer);
        break;
    case WAYS:
        break;
    }
}

// A video bitmap for each way, all of one size; false if one cannot be made.
bool make_frames(ALLEGRO_BITMAP* (&frames)[WAYS], int width, int height) {
    bool made = true;
    for (ALLEGRO_BITMAP*& frame : frames) {
        if (frame)
            al_destroy_bitmap(frame);
        frame = al_create_bitmap(width, height);
        made = made && frame;
    }
    return made;
}

void destroy_frames(ALLEGRO_BITMAP* (&frames)[WAYS]) {
    al_set_target_backbuffer(al_get_current_display());
    for (ALLEGRO_BITMAP*& frame : frames) {
        if (frame)
            al_destroy_bitmap(frame);
        frame = nullptr;
    }
}

// True when the culled frame of the scene matches the designed one, the held
// and the layered frames keep within the bound and the scene is not blank;
// false also when the scene cannot be drawn at all.
bool compare_scene(const SceneCase& c, const char* save_dir) {
    ALLEGRO_BITMAP* frames[WAYS] = {};
    bool drawable = make_frames(frames, c.width, c.height);
    GameState game{};
    std::string error;
    if (drawable) {
        al_set_target_bitmap(frames[EVERY]);
        drawable = open_scene(game, DATA_DIR, c.kind, &error);
    }
    bool kept = false;
    if (drawable) {
        for (int i = 0; i < WAYS; ++i) {
            al_set_target_bitmap(frames[i]);
            draw_way(game, Way(i));
        }
        const FrameDifference culled = compare_frames(frames[EVERY], frames[CULLED]);
        const FrameDifference held = compare_frames(frames[EVERY], frames[HELD]);
        const FrameDifference layered = compare_frames(frames[EVERY], frames[LAYERED]);
        const FrameDifference layered_held = compare_frames(frames[HELD], frames[LAYERED]);
        std::printf("%-18s %4d x %-4d", c.name, c.width, c.height);
        report(WAY_NAMES[CULLED], culled);
        report(WAY_NAMES[HELD], held);
        report(WAY_NAMES[LAYERED], layered);
        std::printf("  (layered against held: %ld pixels differ)", layered_held.pixels);
        const bool held_within = within_texel_ties(held, c.width, c.height);
        const bool layered_within = within_texel_ties(layered, c.width, c.height);
        const bool is_blank = blank(culled, c.width, c.height);
        std::printf("%s%s%s\n", held_within ? "" : "  HELD OUT OF BOUND",
                    layered_within ? "" : "  LAYERED OUT OF BOUND", is_blank ? "  BLANK" : "");
        kept = culled.pixels == 0 && held_within && layered_within && !is_blank;
        for (int i = 0; save_dir && i < WAYS; ++i)
            save(save_dir, c.name, WAY_NAMES[i], frames[i]);
    } else {
        std::printf("%-18s cannot be drawn: %s\n", c.name, error.c_str());
    }
    destroy_frames(frames);
    close_scene(game, DATA_DIR);
    return kept;
}

// ---- the layer through a game ---------------------------------------------------

// The steps of one game, each of which changes what the cells look like on
// the screen. The game begins at the first step's size.
struct LayerStep {
    const char* name;
    int width;
    int height;
    bool take_word; // a tick with the character on a word tile
};

const LayerStep LAYER_STEPS[] = {
    // name                    width  height  word taken
    {"layer_begun", 1024, 768, false},
    {"layer_word_taken", 1024, 768, true},
    {"layer_refit", 1920, 1080, false},
    {"layer_refit_back", 1024, 768, false},
};

// The step done to the game, then the layered frame drawn and held to the
// bound against the frame drawn with every sprite; false if it breaks it or
// the step cannot be done.
bool compare_step(GameState& game, const LayerStep& step, ALLEGRO_BITMAP* (&frames)[WAYS],
                  const char* save_dir) {
    if (al_get_bitmap_width(frames[EVERY]) != step.width ||
        al_get_bitmap_height(frames[EVERY]) != step.height) {
        if (!make_frames(frames, step.width, step.height)) {
            std::printf("%-18s cannot make frames of %d x %d\n", step.name, step.width,
                        step.height);
            return false;
        }
        refit_game(game, step.width, step.height);
    }
    if (step.take_word) {
        const auto cells = game.board.cells;
        if (!stand_on_a_word(game.board) || !game_tick(game) || game.board.cells == cells) {
            std::printf("%-18s no word to take\n", step.name);
            return false;
        }
    }
    for (Way way : {EVERY, HELD, LAYERED}) {
        al_set_target_bitmap(frames[way]);
        draw_way(game, way);
    }
    const FrameDifference layered = compare_frames(frames[EVERY], frames[LAYERED]);
    std::printf("%-22s %4d x %-4d", step.name, step.width, step.height);
    report(WAY_NAMES[HELD], compare_frames(frames[EVERY], frames[HELD]));
    report(WAY_NAMES[LAYERED], layered);
    std::printf("  (layered against held: %ld pixels differ)",
                compare_frames(frames[HELD], frames[LAYERED]).pixels);
    const bool within = within_texel_ties(layered, step.width, step.height);
    const bool is_blank = blank(layered, step.width, step.height);
    std::printf("%s%s\n", within ? "" : "  LAYERED OUT OF BOUND", is_blank ? "  BLANK" : "");
    for (Way way : {EVERY, HELD, LAYERED})
        if (save_dir)
            save(save_dir, step.name, WAY_NAMES[way], frames[way]);
    return within && !is_blank;
}

bool compare_layer_steps(const char* save_dir) {
    ALLEGRO_BITMAP* frames[WAYS] = {};
    const LayerStep& first = LAYER_STEPS[0];
    bool kept = make_frames(frames, first.width, first.height);
    GameState game{};
    std::string error;
    if (kept) {
        al_set_target_bitmap(frames[EVERY]);
        kept = open_scene(game, DATA_DIR, SceneKind::Board, &error);
        if (!kept)
            std::printf("%-18s cannot be drawn: %s\n", first.name, error.c_str());
    }
    for (const LayerStep& step : LAYER_STEPS)
        kept = kept && compare_step(game, step, frames, save_dir);
    destroy_frames(frames);
    close_scene(game, DATA_DIR);
    return kept;
}

// ---- on the screen ----------------------------------------------------------------

// The board frames drawn on the display's back buffer, where the game draws
// them, rather than into video bitmaps. The driver breaks texel ties on the
// window's buffer otherwise than on a bitmap, so the layered frame, whose
// cells are drawn into a bitmap, meets them otherwise than the held frame
// there; the held frame, drawn straight on the buffer, may already lose a
// colour a tie made. On the screen the layered frame is held to what the
// held frame shows against the designed one: no more pixels that neither
// frame explains, and under 0.2% of the pixels differing (a few columns of
// ties; the bound on bitmaps is 0.05%).
bool within_screen_ties(const FrameDifference& layered, const FrameDifference& held, int width,
                        int height) {
    return layered.unexplained <= held.unexplained &&
           layered.pixels * 10000 < 20 * long(width) * height;
}

const SceneCase SCREEN_CASES[] = {
    // name                  width  height kind
    {"screen_9_columns", 1024, 768, SceneKind::Board},
    {"screen_1280x800", 1280, 800, SceneKind::Board},
    {"screen_13_columns", 1920, 1080, SceneKind::Board},
};

// The back buffer's pixels, copied into a memory bitmap, every alpha made
// opaque: the window's buffer may keep none.
ALLEGRO_BITMAP* read_back_buffer(ALLEGRO_DISPLAY* display) {
    ALLEGRO_BITMAP* back = al_get_backbuffer(display);
    const int w = al_get_bitmap_width(back), h = al_get_bitmap_height(back);
    ALLEGRO_STATE state;
    al_store_state(&state, ALLEGRO_STATE_NEW_BITMAP_PARAMETERS);
    al_set_new_bitmap_flags(ALLEGRO_MEMORY_BITMAP);
    ALLEGRO_BITMAP* copy = al_create_bitmap(w, h);
    al_restore_state(&state);
    if (!copy)
        return nullptr;
    const int format = ALLEGRO_PIXEL_FORMAT_ABGR_8888;
    ALLEGRO_LOCKED_REGION* from = al_lock_bitmap(back, format, ALLEGRO_LOCK_READONLY);
    ALLEGRO_LOCKED_REGION* to =
        from ? al_lock_bitmap(copy, format, ALLEGRO_LOCK_WRITEONLY) : nullptr;
    if (!to) {
        if (from)
            al_unlock_bitmap(back);
        al_destroy_bitmap(copy);
        return nullptr;
    }
    for (int y = 0; y < h; ++y) {
        const auto* in = reinterpret_cast<const uint32_t*>(static_cast<const char*>(from->data) +
                                                           y * from->pitch);
        auto* out = reinterpret_cast<uint32_t*>(static_cast<char*>(to->data) + y * to->pitch);
        for (int x = 0; x < w; ++x)
            out[x] = in[x] | 0xFF000000u;
    }
    al_unlock_bitmap(copy);
    al_unlock_bitmap(back);
    return copy;
}

bool compare_on_screen(ALLEGRO_DISPLAY* display, const SceneCase& c, const char* save_dir) {
    if (!al_resize_display(display, c.width, c.height) ||
        al_get_display_width(display) != c.width || al_get_display_height(display) != c.height) {
        std::printf("%-18s the window cannot be made %d x %d\n", c.name, c.width, c.height);
        return false;
    }
    // The driver takes the window's new size at a flip.
    al_set_target_backbuffer(display);
    al_flip_display();
    GameState game{};
    std::string error;
    if (!open_scene(game, DATA_DIR, c.kind, &error)) {
        std::printf("%-18s cannot be drawn: %s\n", c.name, error.c_str());
        close_scene(game, DATA_DIR);
        return false;
    }
    ALLEGRO_BITMAP* frames[WAYS] = {};
    for (Way way : {EVERY, HELD, LAYERED}) {
        al_set_target_backbuffer(display);
        draw_way(game, way);
        frames[way] = read_back_buffer(display);
    }
    bool kept = frames[EVERY] && frames[HELD] && frames[LAYERED];
    if (kept) {
        const FrameDifference held = compare_frames(frames[EVERY], frames[HELD]);
        const FrameDifference layered = compare_frames(frames[EVERY], frames[LAYERED]);
        std::printf("%-18s %4d x %-4d", c.name, c.width, c.height);
        report(WAY_NAMES[HELD], held);
        report(WAY_NAMES[LAYERED], layered);
        std::printf("\n%-30s", "");
        report("layered against held", compare_frames(frames[HELD], frames[LAYERED]));
        const bool within = within_screen_ties(layered, held, c.width, c.height);
        const bool is_blank = blank(layered, c.width, c.height);
        std::printf("%s%s\n", within ? "" : "  LAYERED OUT OF BOUND", is_blank ? "  BLANK" : "");
        kept = within && !is_blank;
        for (Way way : {EVERY, HELD, LAYERED})
            if (save_dir)
                save(save_dir, c.name, WAY_NAMES[way], frames[way]);
    }
    for (ALLEGRO_BITMAP* frame : frames)
        if (frame)
            al_destroy_bitmap(frame);
    close_scene(game, DATA_DIR);
    return kept;
}

// A small window is enough: frames go to video bitmaps of their own size.
ALLEGRO_DISPLAY* start_allegro() {
    if (!al_init() || !al_init_image_addon() || !al_init_font_addon() || !al_init_ttf_addon() ||
        !al_init_primitives_addon())
        return nullptr;
    al_set_new_display_flags(ALLEGRO_OPENGL | ALLEGRO_WINDOWED);
    ALLEGRO_DISPLAY* display = al_create_display(64, 64);
    // Video bitmaps or nothing: a silent fall-back to memory bitmaps would
    // compare the library's software drawing, not OpenGL's.
    al_set_new_bitmap_flags(ALLEGRO_VIDEO_BITMAP);
    // The game's blender: non-premultiplied alpha.
    al_set_blender(ALLEGRO_ADD, ALLEGRO_ALPHA, ALLEGRO_INVERSE_ALPHA);
    return display;
}

} // namespace

int main(int argc, char** argv) {
    ALLEGRO_DISPLAY* display = start_allegro();
    if (!display) {
        std::fprintf(stderr, "no OpenGL display to draw with\n");
        return 2;
    }
    const char* save_dir = argc >= 2 ? argv[1] : nullptr;
    std::printf("each scene drawn as designed, culled, held and layered (the game's way), "
                "compared pixel by pixel\n");
    bool all_kept = true;
    for (const SceneCase& c : SCENE_CASES)
        all_kept = compare_scene(c, save_dir) && all_kept;
    std::printf("one game's layered frames after each step, against every sprite\n");
    all_kept = compare_layer_steps(save_dir) && all_kept;
    std::printf("board scenes drawn on the window's back buffer\n");
    for (const SceneCase& c : SCREEN_CASES)
        all_kept = compare_on_screen(display, c, save_dir) && all_kept;
    // As the game does: the driver's context goes with the display, not at exit.
    al_destroy_display(display);
    return all_kept ? 0 : 1;
}
