#include "platform/display.h"

#include <algorithm>

ALLEGRO_DISPLAY* app_display = nullptr;

namespace {

// Every display can be resized: a window by the player, a full-screen window
// by the window manager when the monitor's resolution changes (a window that
// cannot be resized is pinned to its size by the hints the library gives it).
constexpr int DISPLAY_FLAGS = ALLEGRO_OPENGL | ALLEGRO_GENERATE_EXPOSE_EVENTS | ALLEGRO_RESIZABLE;

// The window's size to come back to when full screen is switched off: the
// size asked for at start-up, then the one the window had when it last went
// full screen.
DisplaySize windowed_size = {DEFAULT_WINDOW_WIDTH, DEFAULT_WINDOW_HEIGHT};

DisplaySize display_size(ALLEGRO_DISPLAY* display) {
    return {al_get_display_width(display), al_get_display_height(display)};
}

bool covers_monitor(const ALLEGRO_MONITOR_INFO& info) {
    int x = 0, y = 0;
    al_get_window_position(app_display, &x, &y);
    return (al_get_display_flags(app_display) & ALLEGRO_FULLSCREEN_WINDOW) && x == info.x1 &&
           y == info.y1 && al_get_display_width(app_display) == info.x2 - info.x1 &&
           al_get_display_height(app_display) == info.y2 - info.y1;
}

// Allegro 5.2.8 on some X11 window managers leaves a full-screen window as a
// plain, decorated window of the requested size. Setting the flag is a no-op
// while Allegro believes it set, so it is cleared first; either way the window
// manager is asked once more, now that the window is mapped.
void ask_for_full_screen_again() {
    if (al_get_display_flags(app_display) & ALLEGRO_FULLSCREEN_WINDOW)
        al_set_display_flag(app_display, ALLEGRO_FULLSCREEN_WINDOW, false);
    al_set_display_flag(app_display, ALLEGRO_FULLSCREEN_WINDOW, true);
}

} // namespace

DisplaySize window_within(const DisplayRequest& request, const ALLEGRO_MONITOR_INFO* monitor) {
    DisplaySize size = {request.width, request.height};
    if (monitor) {
        size.width = std::min(size.width, monitor->x2 - monitor->x1);
        size.height = std::min(size.height, monitor->y2 - monitor->y1);
    }
    return size;
}

bool create_app_display(const DisplayRequest& request) {
    ALLEGRO_MONITOR_INFO info;
    const bool monitor_known = al_get_monitor_info(0, &info);
    const bool full_screen = monitor_known && !request.windowed;
    windowed_size = window_within(request, monitor_known ? &info : nullptr);
    int width = windowed_size.width;
    int height = windowed_size.height;
    if (full_screen) {
        al_set_new_display_flags(DISPLAY_FLAGS | ALLEGRO_FULLSCREEN_WINDOW);
        width = info.x2;
        height = info.y2;
    } else {
        al_set_new_display_flags(DISPLAY_FLAGS | ALLEGRO_WINDOWED);
    }
    app_display = al_create_display(width, height);
    if (!app_display)
        return false;
    al_set_window_constraints(app_display, MIN_WINDOW_WIDTH, MIN_WINDOW_HEIGHT, 0, 0);
    al_apply_window_constraints(app_display, true);
    if (full_screen && !covers_monitor(info))
        ask_for_full_screen_again();
    return true;
}

void destroy_app_display() {
    if (app_display)
        al_destroy_display(app_display);
    app_display = nullptr;
}

bool switch_full_screen() {
    if (!app_display)
        return false;
    const bool full = al_get_display_flags(app_display) & ALLEGRO_FULLSCREEN_WINDOW;
    if (!full)
        windowed_size = display_size(app_display);
    if (!al_set_display_flag(app_display, ALLEGRO_FULLSCREEN_WINDOW, !full))
        return false;
    // A window manager gives a window leaving full screen the size it had
    // before; a game begun full screen had none but the monitor's.
    if (full)
        al_resize_display(app_display, windowed_size.width, windowed_size.height);
    return true;
}

DisplaySize acknowledge_display_resize(const ALLEGRO_EVENT& event) {
    // Only app_display's own events name a display to tell: a test's events
    // come from a source of its own.
    if (!app_display || event.any.source != al_get_display_event_source(app_display))
        return {event.display.width, event.display.height};
    al_acknowledge_resize(app_display);
    return display_size(app_display);
}

DisplaySize follow_display_size() {
    if (!app_display)
        return {0, 0};
    al_acknowledge_resize(app_display);
    return display_size(app_display);
}
