// The one display of the program and the sizes it may take.
//
// create_app_display opens app_display: a resizable full-screen window on the
// first monitor, or the window the player asked for (no larger than that
// monitor). destroy_app_display releases it; both are called by start-up and
// shutdown alone, and the screens borrow the display and never destroy it.
// switch_full_screen, acknowledge_display_resize and follow_display_size let
// the screens follow the display's size as the player, the window manager or
// a change of resolution changes it.
#pragma once

#include <allegro5/allegro.h>

extern ALLEGRO_DISPLAY* app_display;

// The window the game opens when it is not full screen and no size is given,
// and the bounds of a window's size: smaller, the words of a poem are no
// longer legible (a window manager keeps a player's resizing above them too);
// larger, no graphics driver draws.
constexpr int DEFAULT_WINDOW_WIDTH = 1024;
constexpr int DEFAULT_WINDOW_HEIGHT = 768;
constexpr int MIN_WINDOW_WIDTH = 320;
constexpr int MIN_WINDOW_HEIGHT = 240;
constexpr int MAX_WINDOW_SIDE = 16384;

// How the display opens: full screen on the first monitor, or a window of
// width x height (no larger than the first monitor). Without monitor
// information it is a window either way.
struct DisplayRequest {
    bool windowed = false;
    int width = DEFAULT_WINDOW_WIDTH;
    int height = DEFAULT_WINDOW_HEIGHT;
};

struct DisplaySize {
    int width;
    int height;
};

// False when the library gives no display; app_display stays null then.
bool create_app_display(const DisplayRequest& request);
void destroy_app_display();

// The window asked for, no larger than the monitor when there is one.
DisplaySize window_within(const DisplayRequest& request, const ALLEGRO_MONITOR_INFO* monitor);

// Switches app_display between full screen and a window, waiting for the
// window manager's answer (a fraction of a second; a second at most, as when
// there is no window manager to answer). The window comes back at the size it
// had before it went full screen, or the size asked for at start-up. Returns
// false when there is no display or the library refused; the display's size
// may have changed either way, and no resize event says so when the game
// itself set it: the caller reads it.
bool switch_full_screen();

// For a resize event: tells the library the display's new size, so its back
// buffer follows, and returns that size as the library now has it (several
// events of one drag come down to the last size). An event that is not
// app_display's, as tests make, gives the size it carries.
DisplaySize acknowledge_display_resize(const ALLEGRO_EVENT& event);

// Brings app_display's back buffer to its window's size, which a resize no
// screen has seen may have changed (one during the splash, which reads no
// events, or one dropped as a game flushes the queue), and returns it.
DisplaySize follow_display_size();
