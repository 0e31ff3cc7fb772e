// Draws the same game states the ways the frame can be drawn, through OpenGL
// into video bitmaps of a real display, and compares every pixel against the
// frame drawn as designed (every sprite by a call of its own):
//
//   culled  particles wholly outside the board left out. Must be identical.
//   held    the game's way: culled, with the atlas's sprites batched by
//           al_hold_bitmap_drawing. The driver may break a texel tie the
//           other way (see docs/PERFORMANCE.md), so it is held to a bound: under
//           0.05% of the pixels differ, and wherever they do, one frame's
//           colour there lies within one pixel of it in the other frame
//           (see tests/frame_pixels.h). Pixels lost or new one way round
//           are counted and shown.
//
// Exit status 1 if any scene breaks its rule or draws a blank frame.
//
//   plumrae_frame_compare [DIR]   with DIR, saves the three frames of every
//                                 scene there as PNG
//
// Needs DISPLAY; tests/window/test_frame_compare.sh runs it under Xvfb.
#include "tests/scenes.h"
#include "game/game_state.h"
#include "game/render.h"
#include "tests/frame_pixels.h"

#include <allegro5/allegro.h>
#include <allegro5/allegro_font.h>
#include <allegro5/allegro_image.h>
#include <allegro5/allegro_primitives.h>
#include <allegro5/allegro_ttf.h>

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

void save(const char* dir, const SceneCase& c, const char* way, ALLEGRO_BITMAP* frame) {
    const std::string path = std::string(dir) + "/" + c.name + "-" + way + ".png";
    if (!al_save_bitmap(path.c_str(), frame))
        std::printf("cannot save %s\n", path.c_str());
}

// True when the culled frame of the scene matches the designed one, the held
// frame keeps within the bound and the scene is not blank; false also when
// the scene cannot be drawn at all.
bool compare_scene(const SceneCase& c, const char* save_dir) {
    const FrameDrawing ways[] = {FrameDrawing::EverySprite, FrameDrawing::Culled,
                                 FrameDrawing::Held};
    const char* const names[] = {"every", "culled", "held"};
    ALLEGRO_BITMAP* frames[3] = {};
    bool drawable = true;
    for (ALLEGRO_BITMAP*& frame : frames) {
        frame = al_create_bitmap(c.width, c.height);
        drawable = drawable && frame;
    }
    GameState game{};
    std::string error;
    if (drawable) {
        al_set_target_bitmap(frames[0]);
        drawable = open_scene(game, DATA_DIR, c.kind, &error);
    }
    bool kept = false;
    if (drawable) {
        for (int i = 0; i < 3; ++i) {
            al_set_target_bitmap(frames[i]);
            draw_game_scene(game, ways[i]);
        }
        const FrameDifference culled = compare_frames(frames[0], frames[1]);
        const FrameDifference held = compare_frames(frames[0], frames[2]);
        std::printf("%-18s %4d x %-4d", c.name, c.width, c.height);
        report(names[1], culled);
        report(names[2], held);
        // Two blank frames would agree too.
        const bool blank = culled.lit < long(c.width) * c.height / 200;
        const bool held_within = within_texel_ties(held, c.width, c.height);
        std::printf("%s%s\n", held_within ? "" : "  HELD OUT OF BOUND", blank ? "  BLANK" : "");
        kept = culled.pixels == 0 && held_within && !blank;
        for (int i = 0; save_dir && i < 3; ++i)
            save(save_dir, c, names[i], frames[i]);
    } else {
        std::printf("%-18s cannot be drawn: %s\n", c.name, error.c_str());
    }
    al_set_target_backbuffer(al_get_current_display());
    close_scene(game, DATA_DIR);
    for (ALLEGRO_BITMAP* frame : frames)
        if (frame)
            al_destroy_bitmap(frame);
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
    std::printf("each scene drawn as designed, culled and held (the game's way), compared pixel "
                "by pixel\n");
    bool all_kept = true;
    for (const SceneCase& c : SCENE_CASES)
        all_kept = compare_scene(c, save_dir) && all_kept;
    // As the game does: the driver's context goes with the display, not at exit.
    al_destroy_display(display);
    return all_kept ? 0 : 1;
}
