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
#include <allegro5/allegro.h>

#include <cstdlib>

namespace {

// The game's display: see create_app_display in app/shell.cpp.
constexpr int WINDOWED_WIDTH = 1024;
constexpr int WINDOWED_HEIGHT = 768;

ALLEGRO_DISPLAY* create_display() {
    ALLEGRO_MONITOR_INFO info;
    if (al_get_monitor_info(0, &info)) {
        al_set_new_display_flags(ALLEGRO_OPENGL | ALLEGRO_GENERATE_EXPOSE_EVENTS |
                                 ALLEGRO_FULLSCREEN_WINDOW);
        return al_create_display(info.x2, info.y2);
    }
    al_set_new_display_flags(ALLEGRO_WINDOWED | ALLEGRO_OPENGL | ALLEGRO_GENERATE_EXPOSE_EVENTS);
    return al_create_display(WINDOWED_WIDTH, WINDOWED_HEIGHT);
}

} // namespace

int main(int argc, char** argv) {
    const double seconds = argc >= 2 ? std::atof(argv[1]) : 1.0;
    if (!al_init())
        return 1;
    ALLEGRO_DISPLAY* display = create_display();
    if (!display)
        return 1;
    al_clear_to_color(al_map_rgb(0, 0, 0));
    al_flip_display();
    al_rest(seconds);
    al_destroy_display(display);
    return 0;
}
