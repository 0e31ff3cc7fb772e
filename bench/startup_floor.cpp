// The floor under the game's start-up: what the library must do before any
// program can show a first frame on this display. It starts the library,
// creates the window the game creates (a full-screen window the size of the
// first monitor, or a 1024 x 768 window, with the game's flags), clears it and
// flips, then keeps the window up for a moment. It links the core library
// alone, none of the add-ons.
//
//   plumrae_startup_floor [SECONDS]   keeps the window up that long (default 1)
//
// tools/measure-launch.sh times it beside the game, from launch to the return
// of the first al_flip_display.
//
// Built with PLUMRAE_FLOOR_DRAWS (plumrae_startup_floor_drawn), it also draws
// what the splash's first frame asks of the driver, and nothing of the game's:
// a bitmap the logo's size, one red triangle filled in it through the
// primitives add-on, and the back buffer cleared with that bitmap drawn over it
// tinted to alpha 0. Under software OpenGL each of the two draws makes the
// driver compile a pipeline, which the floor that only clears never does.
#include <allegro5/allegro.h>
#ifdef PLUMRAE_FLOOR_DRAWS
#include <allegro5/allegro_primitives.h>
#endif

#include <algorithm>
#include <cstdlib>

namespace {

// The game's display: see create_app_display in platform/display.cpp.
constexpr int WINDOWED_WIDTH = 1024;
constexpr int WINDOWED_HEIGHT = 768;

ALLEGRO_DISPLAY* create_display() {
    ALLEGRO_MONITOR_INFO info;
    if (al_get_monitor_info(0, &info)) {
        al_set_new_display_flags(ALLEGRO_OPENGL | ALLEGRO_GENERATE_EXPOSE_EVENTS |
                                 ALLEGRO_RESIZABLE | ALLEGRO_FULLSCREEN_WINDOW);
        return al_create_display(info.x2, info.y2);
    }
    al_set_new_display_flags(ALLEGRO_WINDOWED | ALLEGRO_OPENGL | ALLEGRO_GENERATE_EXPOSE_EVENTS |
                             ALLEGRO_RESIZABLE);
    return al_create_display(WINDOWED_WIDTH, WINDOWED_HEIGHT);
}

#ifdef PLUMRAE_FLOOR_DRAWS
// The logo's canvas is 207 x 108, fitted to the display.
constexpr int LOGO_WIDTH = 207;
constexpr int LOGO_HEIGHT = 108;

void draw_first_frame(ALLEGRO_DISPLAY* display) {
    al_init_primitives_addon();
    const float scale = std::min(float(al_get_display_width(display)) / LOGO_WIDTH,
                                 float(al_get_display_height(display)) / LOGO_HEIGHT);
    ALLEGRO_BITMAP* logo = al_create_bitmap(int(LOGO_WIDTH * scale), int(LOGO_HEIGHT * scale));
    if (!logo)
        return;
    al_set_target_bitmap(logo);
    al_clear_to_color(al_map_rgb(0, 0, 0));
    al_draw_filled_triangle(10, 10, 100, 10, 10, 100, al_map_rgb(255, 0, 0));
    al_set_target_backbuffer(display);
    al_clear_to_color(al_map_rgb(0, 0, 0));
    al_draw_tinted_bitmap(logo, al_map_rgba_f(1, 1, 1, 0), 0, 0, 0);
    al_flip_display();
    al_destroy_bitmap(logo);
}
#else
void draw_first_frame(ALLEGRO_DISPLAY*) {
    al_clear_to_color(al_map_rgb(0, 0, 0));
    al_flip_display();
}
#endif

} // namespace

int main(int argc, char** argv) {
    const double seconds = argc >= 2 ? std::atof(argv[1]) : 1.0;
    if (!al_init())
        return 1;
    ALLEGRO_DISPLAY* display = create_display();
    if (!display)
        return 1;
    draw_first_frame(display);
    al_rest(seconds);
    al_destroy_display(display);
    return 0;
}
